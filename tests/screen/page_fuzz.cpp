// Fuzz entry point for what pages and scenes read from outside: the first byte chooses the input.
//   even: page records (a page record, its scene and hidden-keys records and one key, in any bytes), read,
//         loaded and drawn;
//   odd:  a scene picture file of any bytes, loaded through the platform's decoders, fitted and drawn.
// Either is refused or used; nothing is read past its end and a fitted picture never exceeds the key area.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Settings.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "screen/page.h"
#include "screen/vscene.h"
#include "vocab/dbase.h"

namespace {

constexpr int FUZZ_PAGE = 4;

std::string Take(const std::string& bytes, size_t& at, size_t count) {
    const std::string part = at < bytes.size() ? bytes.substr(at, count) : std::string();
    at += part.size();
    return part;
}

void Store(const std::string& key, const std::string& data, const std::string& label = "") {
    StoreDbRecord(PAGE_AREA, key.data(), int(key.size()), data.data(), int(data.size()), nullptr,
                  label.empty() ? nullptr : label.c_str(), 0, DB_NO_COLOR, nullptr, nullptr, 0);
}

void FuzzPageRecords(const std::string& bytes) {
    ClearArea(PAGE_AREA);
    size_t at = 0;
    const std::string sizes = Take(bytes, at, 3);
    const size_t scene_size = sizes.size() > 0 ? uint8_t(sizes[0]) % 40 : 0;
    const size_t hidden_size = sizes.size() > 1 ? uint8_t(sizes[1]) % 20 : 0;
    const size_t label_size = sizes.size() > 2 ? uint8_t(sizes[2]) % 33 : 0;
    const std::string grid = Take(bytes, at, 1);
    const std::string scene = Take(bytes, at, scene_size);
    const std::string hidden = Take(bytes, at, hidden_size);
    std::string label = Take(bytes, at, label_size);
    label = label.substr(0, label.find('\0'));
    const std::string message = Take(bytes, at, 200);
    const char lo = char(FUZZ_PAGE & 0x3F);
    const char hi = char(FUZZ_PAGE >> 6);
    Store(std::string{char(PAGE_RECORD_KIND), lo, hi}, grid, label);
    if (!scene.empty()) Store(std::string{char(SCENE_RECORD_KIND), lo, hi}, scene);
    if (!hidden.empty()) Store(std::string{char(HIDDEN_KEYS_KIND), lo, hi}, hidden);
    const char location = message.empty() ? 0 : char(uint8_t(message[0]) % 0x70);
    if (!message.empty()) Store(std::string{lo, hi, location}, message);

    LoadPageNames();
    // The page shown before is shown again afterwards: the layout of the fuzzed page would otherwise
    // stay the device's page layout.
    const int shown_locations = page_locations;
    const int shown_page = status.CrntPage;
    if (!LoadPage(FUZZ_PAGE)) return;
    if (page_locations < 1 || page_locations > 7 || page_locations == 6) __builtin_trap();
    for (int key = 0; key < 0x70; ++key) {
        bIsKeyHidden(FUZZ_PAGE, key);
        visual_scene.bCoversKey(key);
    }
    plat::CSurface screen(800, 600, plat::EPixelFormat::RGB_32);
    plat::CDeviceContext dc(&screen);
    DrawPageKeys(0, 1, 1, &dc, 1);
    DrawPageKeys(0, 0, 0, &dc, 1);
    visual_scene.Reset();
    DeletePageRecords(FUZZ_PAGE);
    page_locations = shown_locations;
    status.CrntPage.SetClamped(shown_page);
}

void FuzzPicture(const std::string& bytes, bool bFit) {
    plat::CreateFolder("SCENES");
    if (!plat::SaveFileAtomically("SCENES\\FUZZ.HOC", bytes)) __builtin_trap();
    CVisualScene scene;
    if (scene.LoadFromFile("SCENES\\FUZZ.HOC", bFit ? 1 : 0)) {
        const plat::CSurface& picture = scene.GetImage();
        if (picture.GetWidth() > SCENE_BOX_WIDTH_PX || picture.GetHeight() > SCENE_BOX_HEIGHT_PX)
            __builtin_trap();
        plat::CSurface screen(800, 600, plat::EPixelFormat::RGB_32);
        plat::CDeviceContext dc(&screen);
        scene.Draw(0, 0, 100, 80, nullptr, &dc);
        scene.DrawThumbnail(0, 0, "FUZZ", &dc);
    }
    DeleteScene("FUZZ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (OrvAreaStart == nullptr) InitDbImages(1);
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        FuzzPicture(bytes, (data[0] & 2) == 0);
    else
        FuzzPageRecords(bytes);
    return 0;
}
