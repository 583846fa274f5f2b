/*
 * Holds the web cart wall as one HTML string with inline style and script. The script draws 24
 * cart buttons and 18 jingle buttons, posts each touch to the HTTP API and redraws from JSON
 * state. It reads /api/state once, then opens a WebSocket at /api/events, and passes every
 * message, each a full state, to the same show function. When the socket closes, the page shows a
 * notice and repeats the whole load after two seconds.
 */
#pragma once
// The web cart wall a tablet or phone opens at "/": the shown page's 24 carts, both players
// with their time left, the jingles and stop all, fired with a touch through the JSON API and
// kept up to date by the WebSocket. One self-contained page: nothing is fetched from elsewhere.

namespace qv {

// The token lives in the browser's localStorage. It goes as a Bearer header on fetches and as a
// token query parameter on the WebSocket. A 401 on a command prompts for the token and drops that
// touch; a 401 on the state prompts and loads again. Button ids are kind plus number, so state
// entries use n from 1 to 24 and 1 to 18. A cart's class is its state name. Players fill p1 and p2
// by position, and endingSoon adds the class that highlights the time left.
inline constexpr const char kWebWallPage[] = R"HTML(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Quelvora</title>
<style>
body{margin:0;font:15px sans-serif;background:#1b1f27;color:#e8edf3}
header{display:flex;gap:6px;padding:6px;position:sticky;top:0;background:#232a36}
.player{flex:1;background:#101318;border-radius:6px;padding:6px;min-width:0}
.player b{display:block;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;color:#ffd54a}
.player span{font:bold 22px monospace;color:#ff8a65}
.player.soon span{background:#ffb000;color:#000}
#stopall{background:#b00020;color:#fff;font-weight:bold;border:0;border-radius:6px;padding:0 10px}
main{display:grid;grid-template-columns:repeat(auto-fill,minmax(140px,1fr));gap:6px;padding:6px}
button.cart,button.jingle{min-height:64px;border:0;border-radius:6px;text-align:left;padding:6px;
 background:#e8e8e8;color:#102;font-size:14px;overflow:hidden}
button.cart small{display:block;margin-top:4px;color:#333}
button.onair{background:#d01010;color:#fff}button.onair small{color:#fff}
button.loaded{background:#ffd54a}button.missing,button.damaged{background:#6a1b9a;color:#fff}
button.empty{background:#3a414d;color:#889}button.empty small{color:#889}
h2{font-size:14px;margin:8px 6px 0;color:#aab}
#status{padding:4px 6px;color:#ffb000}
</style></head><body>
<header>
 <div class="player" id="p1" role="status" aria-live="off"><b>Player 1</b><span>-00:00</span></div>
 <div class="player" id="p2" role="status" aria-live="off"><b>Player 2</b><span>-00:00</span></div>
 <button id="stopall" aria-label="Stop all">STOP ALL</button>
</header>
<div id="status" role="alert"></div>
<main id="carts" aria-label="Carts of the page shown"></main>
<h2>Jingles</h2>
<main id="jingles" aria-label="Jingles"></main>
<script>
"use strict";
let token = localStorage.getItem("quelvoraToken") || "";
const status = t => { document.getElementById("status").textContent = t; };
function headers() { return token ? {"Authorization": "Bearer " + token} : {}; }
function askToken() {
  const t = prompt("Access token for this studio:");
  if (t !== null) { token = t.trim(); localStorage.setItem("quelvoraToken", token); }
}
async function act(path) {
  const r = await fetch(path, {method: "POST", headers: headers()});
  if (r.status === 401) { askToken(); return; }
  const j = await r.json().catch(() => ({}));
  status(j.ok ? "" : (j.error || ("Refused: " + r.status)));
}
function button(kind, n, onclick) {
  const b = document.createElement("button");
  b.className = kind; b.id = kind + n; b.onclick = onclick;
  return b;
}
const carts = document.getElementById("carts"), jingles = document.getElementById("jingles");
for (let n = 1; n <= 24; n++) carts.appendChild(button("cart", n, () => act("/api/carts/" + n + "/fire")));
for (let n = 1; n <= 18; n++) jingles.appendChild(button("jingle", n, () => act("/api/jingles/" + n + "/fire")));
document.getElementById("stopall").onclick = () => act("/api/stopall");
function show(s) {
  for (const c of s.carts || []) {
    const b = document.getElementById("cart" + c.n);
    b.className = "cart " + c.state;
    b.textContent = c.caption || ("Cart " + c.n);
    const small = document.createElement("small"); small.textContent = c.length; b.appendChild(small);
    b.setAttribute("aria-label", "Cart " + c.n + ", " + c.state + ": " + (c.caption || "empty"));
  }
  for (const j of s.jingles || []) {
    const b = document.getElementById("jingle" + j.n);
    b.className = "jingle " + (j.playing ? "onair" : (j.caption ? "ready" : "empty"));
    b.textContent = j.caption || ("Jingle " + j.n);
    b.setAttribute("aria-label", "Jingle " + j.n + ": " + (j.caption || "empty"));
  }
  (s.players || []).forEach((p, i) => {
    const d = document.getElementById("p" + (i + 1));
    d.className = "player" + (p.endingSoon ? " soon" : "");
    d.querySelector("b").textContent = p.title || ("Player " + (i + 1));
    d.querySelector("span").textContent = p.remaining;
  });
}
async function load() {
  const r = await fetch("/api/state", {headers: headers()});
  if (r.status === 401) { askToken(); return load(); }
  show(await r.json());
  const ws = new WebSocket((location.protocol === "https:" ? "wss://" : "ws://") + location.host +
                           "/api/events" + (token ? "?token=" + encodeURIComponent(token) : ""));
  ws.onmessage = e => show(JSON.parse(e.data));
  ws.onclose = () => { status("Connection lost; trying again"); setTimeout(load, 2000); };
  ws.onopen = () => status("");
}
load();
</script></body></html>
)HTML";

} // namespace qv
