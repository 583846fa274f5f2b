#include "output_list.h"

#include "audio/engine.h"

namespace qv {

std::vector<OutputEntry> listOutputs(Engine &engine)
{
    std::vector<OutputEntry> out;
    DeviceInfo info;
    for (int d = 0; engine.device_info(d, info); ++d)
        out.push_back({QString::fromStdString(info.name), info.enabled});
    return out;
}

} // namespace qv
