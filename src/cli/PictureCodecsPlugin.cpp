// The tool's picture codecs: Qt's, from the quillmarsh-imaging plugin, loaded the first
// time a picture is replaced; without the plugin, sizes from the image headers and no
// conversion.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "cli/PictureCodecs.h"
#include "imaging/QtImageCodec.h"

namespace qm::cli {

namespace {

struct ImagingPlugin {
    DecodesImageEntry decodes = nullptr;
    EncodeImageEntry encode = nullptr;
    std::string error;  // why it is not there; empty when loaded

    static const ImagingPlugin& Get() {
        static const ImagingPlugin plugin;
        return plugin;
    }

private:
    // Beside the tool (its build folder), else in its library folder as installed.
    ImagingPlugin() {
        char self[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        const std::string exe(self, n > 0 ? static_cast<size_t>(n) : 0);
        const std::string folder = exe.substr(0, exe.find_last_of('/') + 1);
        void* handle = nullptr;
        for (const std::string& dir : {folder, folder + QUILLMARSH_PLUGIN_DIR_FROM_BIN "/"}) {
            const std::string path = dir + kImagingPluginFile;
            if (::access(path.c_str(), F_OK) != 0) continue;
            if (!(handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))) {
                const char* reason = ::dlerror();
                error = reason ? reason : path;
                return;
            }
            break;
        }
        if (!handle) {
            error = std::string(kImagingPluginFile) + " not found";
            return;
        }
        decodes = reinterpret_cast<DecodesImageEntry>(::dlsym(handle, kDecodesImageEntry));
        encode = reinterpret_cast<EncodeImageEntry>(::dlsym(handle, kEncodeImageEntry));
        if (!decodes || !encode) {
            error = std::string(kImagingPluginFile) + ": not the plugin of this version";
            decodes = nullptr;
            encode = nullptr;
        }
    }
};

bool PluginDecodesImage(ByteSpan image) { return ImagingPlugin::Get().decodes(image.data, image.size); }

class PluginPictureEncoder final : public IPictureEncoder {
public:
    bool Encode(ByteSpan image, PictureFormat format, std::vector<uint8_t>& out) override {
        out.clear();
        auto take = [](void* context, const uint8_t* bytes, size_t size) {
            static_cast<std::vector<uint8_t>*>(context)->assign(bytes, bytes + size);
        };
        return ImagingPlugin::Get().encode(image.data, image.size, static_cast<int>(format), take, &out);
    }
};

}  // namespace

PictureCodecs MakePictureCodecs() {
    const ImagingPlugin& plugin = ImagingPlugin::Get();
    if (!plugin.error.empty()) return {std::make_unique<HeaderPictureDecoder>(), nullptr, plugin.error};
    return {std::make_unique<PixelCheckingDecoder>(PluginDecodesImage), std::make_unique<PluginPictureEncoder>(), {}};
}

}  // namespace qm::cli
