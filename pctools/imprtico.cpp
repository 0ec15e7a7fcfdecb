// Icon import: the picture holder. Reads, turns, fits and saves imported icons, draws icons kept as picture
// files and converts raw device icons of older memory images.
#include "pctools/imprtico.h"

#include <algorithm>
#include <cstring>

#include "base/io.h"
#include "base/lebytes.h"
#include "pctools/private/pathparts.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screen/icon.h"
#include "screen/keygrid.h"

// Turns picture bytes into icons and keeps the one in work. LoadAndScaleBytes decodes, turns and
// fits a picture into m_ImportedIcon, which SaveImportedIcon then encodes, stores and lists.
// Rotate changes just the stored state, so the picture must be loaded again to show the turn. Raw
// device icons are wrapped in a bitmap and converted through this same holder, which empties it.
// The drawing methods leave its state alone.
CIconImport icon_import;

namespace {

constexpr size_t RAW_ICON_HEADER_BYTES = 18;
constexpr int MAX_RAW_ICON_SIDE = 1024;
// 14 + 40 + 256 * 4 = 1078, so the palette written by MakeDeviceBmp must have 256 entries or the
// pixel offset is wrong.
constexpr size_t BMP_HEADER_BYTES = 1078;  // file header, info header, 256-colour palette
constexpr size_t MAX_ICON_FILE_BYTES = size_t{4} << 20;

// Little-endian. The bytes pass through uint8_t first because a signed char of 0x94 would spread
// its sign over the upper bits. The caller makes sure that four bytes are there.
uint32_t ReadU32(std::string_view bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// An 8-bit Windows bitmap in the device palette around raw pixel rows (bottom row first).
std::string MakeDeviceBmp(int width, int height, std::string_view pixels) {
    std::string bmp = "BM";
    AppendLe32(bmp, uint32_t(BMP_HEADER_BYTES + pixels.size()));
    AppendLe32(bmp, 0);
    AppendLe32(bmp, uint32_t(BMP_HEADER_BYTES));
    AppendLe32(bmp, 40);
    AppendLe32(bmp, uint32_t(width));
    // A positive height means bottom row first, which is the order of the raw rows.
    AppendLe32(bmp, uint32_t(height));
    AppendLe16(bmp, 1);
    AppendLe16(bmp, 8);
    AppendLe32(bmp, 0);
    AppendLe32(bmp, uint32_t(pixels.size()));
    AppendLe32(bmp, 0);
    AppendLe32(bmp, 0);
    AppendLe32(bmp, 256);
    AppendLe32(bmp, 0);
    for (plat::COLORREF colour : plat::GetDevicePalette()) {
        bmp.push_back(char(plat::GetBlue(colour)));
        bmp.push_back(char(plat::GetGreen(colour)));
        bmp.push_back(char(plat::GetRed(colour)));
        bmp.push_back(0);
    }
    bmp.append(pixels);
    return bmp;
}

bool bIsRawIcon(std::string_view bytes) {
    return bytes.substr(0, 2) == "HO";
}

// The states for 90, 180 and 270 degrees count up from 0, so one more is the number of quarter
// turns.
int QuarterTurns(int rotation) {
    return rotation == IMG_ROTATE_0 ? 0 : rotation + 1;
}

}  // namespace

void CIconImport::Rotate(int angleType) {
    if (!ZEPH_ASSERT(angleType >= IMG_ROTATE_90 && angleType <= IMG_ROTATE_0)) return;
    if (angleType == IMG_ROTATE_0) return;
    // For a moment this holds quarter turns, not a state. 270 degrees plus 180: (3 + 1 + 1) % 4 =
    // 1, which the next line turns back into state 0, 90 degrees.
    m_rotation = (QuarterTurns(m_rotation) + angleType + 1) % 4;
    m_rotation = m_rotation == 0 ? IMG_ROTATE_0 : m_rotation - 1;
}

int CIconImport::LoadAndScale(const std::string& host, int sizeType, int bKeepAspect, std::string* error) {
    std::string bytes;
    if (!plat::ReadHostFile(host, bytes, plat::MAX_PICTURE_FILE_BYTES)) {
        if (error) *error = FileNameOf(host) + " cannot be read: " + plat::GetLastFileError();
        return 0;
    }
    return LoadAndScaleBytes(bytes, FileNameOf(host), sizeType, bKeepAspect, error);
}

int CIconImport::LoadAndScaleBytes(std::string_view bytes, const std::string& what, int sizeType,
                                   int bKeepAspect, std::string* error) {
    int width = 0, height = 0;
    GetIconPixelSize(sizeType, &width, &height);
    plat::SPictureHeader header;
    plat::CPicture picture;
    // Decoded at least twice the target in both directions, whichever way it is turned.
    const int min_side = 2 * std::max(width, height);
    if (!plat::ReadPictureHeader(bytes, what, header, error) ||
        !plat::DecodePicture(bytes, what, min_side, min_side, picture, error))
        return 0;
    const int turns = QuarterTurns(m_rotation);
    picture = picture.Turned(turns);
    // The fit goes by the size in the file's header, since the decoded picture may already be
    // reduced.
    int picture_width = header.width_px > 0 ? header.width_px : picture.GetWidth();
    int picture_height = header.height_px > 0 ? header.height_px : picture.GetHeight();
    // The header describes the unturned file: after an odd number of quarter turns 4000 x 3000
    // counts as 3000 x 4000.
    if (turns % 2) std::swap(picture_width, picture_height);
    m_fit = FitIconPicture(picture_width, picture_height, width, height, bKeepAspect);
    // The rectangle is left, top, right, bottom. In a 148 x 124 target, 592 x 248 with its aspect
    // kept is scaled by 0.25 to 148 x 62, giving {0, 31, 148, 93}.
    m_ImportedIcon = picture.PlacedInto(
        width, height, {m_fit.x_px, m_fit.y_px, m_fit.x_px + m_fit.width_px, m_fit.y_px + m_fit.height_px});
    return m_ImportedIcon.IsEmpty() ? 0 : 1;
}

int CIconImport::SaveImportedIcon(const std::string& name, std::string* error) {
    if (!ZEPH_ASSERT(!m_ImportedIcon.IsEmpty() && "m_ImportedIcon")) return 0;
    std::string png;
    if (!m_ImportedIcon.EncodePng(png, error)) return 0;
    const std::string path = IconLibraryPath(name);
    // Noted before the save, so that a failed listing removes a new file but not one that was
    // there already; that one keeps the new picture.
    const bool bExisted = plat::FileExists(path);
    if (!plat::CreateFolder(path.substr(0, path.rfind('\\'))) || !plat::SaveFileAtomically(path, png)) {
        if (error) *error = "The icon " + name + " could not be saved: " + plat::GetLastFileError();
        return 0;
    }
    if (RecordImportedIconName(name) < 0) {
        // An icon nobody lists would be lost to the category lists and the memory images.
        if (!bExisted) plat::DeleteFile(path);
        if (error) *error = "The icon " + name + " could not be listed: " + plat::GetLastFileError();
        return 0;
    }
    return 1;
}

int CIconImport::DrawIconFile(const char* name, plat::CSurface& picture) {
    if (!name || !name[0]) return 0;
    const std::string path = IconLibraryPath(name);
    std::string bytes;
    if (!plat::FileExists(path) || !plat::ReadWholeFile(path, bytes, MAX_ICON_FILE_BYTES)) return 0;
    return LoadFromMemory(bytes, picture);
}

// Decodes before painting, so a picture that fails to decode leaves the surface as it was. The
// white goes on first because transparent parts of the picture let it show.
int CIconImport::LoadFromMemory(std::string_view bytes, plat::CSurface& picture) {
    plat::CPicture decoded;
    if (picture.IsEmpty() ||
        !plat::DecodePicture(bytes, "icon", picture.GetWidth(), picture.GetHeight(), decoded, nullptr))
        return 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
        std::fill_n(picture.GetRow(y), picture.GetWidth(),
                    picture.GetFormat() == plat::EPixelFormat::RGB_32 ? 0xFFFFFFu : 255u);
    decoded.DrawOnto(picture, 0, 0, picture.GetWidth(), picture.GetHeight());
    return 1;
}

int CIconImport::ConvertRawIcon(std::string_view raw, const std::string& name, std::string& png,
                                std::string* error) {
    // Input too short for the header yields zeros, which the size check below refuses.
    const uint32_t width = raw.size() >= RAW_ICON_HEADER_BYTES ? ReadU32(raw, 6) : 0;
    const uint32_t height = raw.size() >= RAW_ICON_HEADER_BYTES ? ReadU32(raw, 10) : 0;
    const uint32_t pixel_bytes = raw.size() >= RAW_ICON_HEADER_BYTES ? ReadU32(raw, 14) : 0;
    // Rows are padded to 4 bytes: width 74 takes 76. In 64 bits a huge width cannot wrap to a
    // small one.
    const uint64_t row_bytes = (uint64_t(width) + 3) & ~uint64_t{3};
    // The zero width of a short input ends the test before the subtraction, which would wrap. A 74
    // x 62 icon needs 76 * 62 = 4712 pixel bytes; surplus bytes are allowed and dropped.
    if (width < 1 || height < 1 || width > MAX_RAW_ICON_SIDE || height > MAX_RAW_ICON_SIDE ||
        pixel_bytes < row_bytes * height || pixel_bytes > raw.size() - RAW_ICON_HEADER_BYTES) {
        if (error)
            *error = "The raw icon " + name + " has wrong sizes (" + std::to_string(width) + " x " +
                     std::to_string(height) + ", " + std::to_string(pixel_bytes) + " pixel bytes)";
        return 0;
    }
    const std::string bmp =
        MakeDeviceBmp(int(width), int(height), raw.substr(RAW_ICON_HEADER_BYTES, row_bytes * height));
    // The current turn is set aside, as it must not apply to a stored icon, and put back on
    // success and failure alike.
    const int rotation = m_rotation;
    m_rotation = IMG_ROTATE_0;
    const int converted =
        LoadAndScaleBytes(bmp, name, RAW_ICON_SIZE_TYPE, 1, error) && m_ImportedIcon.EncodePng(png, error);
    m_rotation = rotation;
    // Also drops an imported icon loaded before this call, so save that first. 0 keeps the
    // rotation just restored.
    FreeImages(0);
    return converted;
}

int CIconImport::ConvertRawIconToPng(const char* name, std::string* error) {
    const std::string icon = name ? name : "";
    std::string bytes;
    if (!plat::ReadWholeFile(IconLibraryPath(icon), bytes, MAX_ICON_FILE_BYTES)) {
        if (error) *error = "The icon " + icon + " cannot be read";
        return 0;
    }
    if (bytes.empty()) {
        if (error) *error = "The icon " + icon + " is empty";
        return 0;
    }
    if (!bIsRawIcon(bytes)) return 1;
    std::string png;
    if (!ConvertRawIcon(bytes, icon, png, error)) return 0;
    if (!plat::SaveFileAtomically(IconLibraryPath(icon), png)) {
        if (error) *error = "The icon " + icon + " could not be saved: " + plat::GetLastFileError();
        return 0;
    }
    return RecordImportedIconName(icon) < 0 ? 0 : 1;
}

// Works through the shared icon_import, so converting a raw icon empties what that holds. bytes is
// replaced on success alone.
int ConvertOldStreamIcon(std::string& bytes) {
    if (!bIsRawIcon(bytes)) return 1;
    std::string png;
    if (!icon_import.ConvertRawIcon(bytes, "icon", png, nullptr)) return 0;
    bytes = std::move(png);
    return 1;
}

// After this SaveImportedIcon refuses until a picture is loaded again.
void CIconImport::FreeImages(int bResetRotation) {
    m_ImportedIcon = plat::CPicture();
    m_fit = SIconFit();
    if (bResetRotation) m_rotation = IMG_ROTATE_0;
}

void CIconImport::ReleaseImages() {
    FreeImages(1);
}
