/*
 * Loads libmpv at run time and binds each function it needs to a pointer in an MpvLibrary. If
 * loading fails, or any symbol is missing, `loaded` stays false and `error` holds a message for
 * the operator. instance() does the loading once, at its first call, and hands every caller the
 * same result.
 */
#include "mpv_library.h"

#include <QLibrary>

namespace qv {

namespace {

MpvLibrary load()
{
    MpvLibrary m;
    // The library is never unloaded: its threads may outlive any owner we could give it.
    auto *lib = new QLibrary(QStringLiteral("mpv"), 2);
    if (!lib->load()) {
        m.error = QStringLiteral("The video library libmpv could not be loaded (") + lib->errorString() +
                  QStringLiteral("). Install the package libmpv2 to play video and picture carts.");
        return m;
    }
    bool ok = true;
    // Casts each resolved symbol to the field's own pointer type. A missing symbol leaves the
    // field null and marks the load failed.
    auto bind = [&](auto &fn, const char *name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib->resolve(name));
        if (!fn) {
            ok = false;
            m.error = QStringLiteral("The video library libmpv lacks ") + QString::fromLatin1(name) +
                      QStringLiteral("; it is too old to play video and picture carts.");
        }
    };
    // Every name is tried even after a failure, so `error` names the last missing one.
    bind(m.create, "mpv_create");
    bind(m.initialize, "mpv_initialize");
    bind(m.terminate_destroy, "mpv_terminate_destroy");
    bind(m.set_option_string, "mpv_set_option_string");
    bind(m.set_property_string, "mpv_set_property_string");
    bind(m.set_property, "mpv_set_property");
    bind(m.get_property, "mpv_get_property");
    bind(m.command, "mpv_command");
    bind(m.observe_property, "mpv_observe_property");
    bind(m.wait_event, "mpv_wait_event");
    bind(m.set_wakeup_callback, "mpv_set_wakeup_callback");
    bind(m.error_string, "mpv_error_string");
    bind(m.free, "mpv_free");
    bind(m.render_context_create, "mpv_render_context_create");
    bind(m.render_context_set_update_callback, "mpv_render_context_set_update_callback");
    bind(m.render_context_render, "mpv_render_context_render");
    bind(m.render_context_free, "mpv_render_context_free");
    m.loaded = ok;
    return m;
}

} // namespace

const MpvLibrary &MpvLibrary::instance()
{
    // A function-local static is initialised once, on first use; in C++11 and later, concurrent
    // first calls wait for that one initialisation.
    static const MpvLibrary lib = load();
    return lib;
}

} // namespace qv
