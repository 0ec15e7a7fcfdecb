/*
 * Turns pictures into run-length coded palette images and joins them into a data file with a
 * sorted index. PackIconFolder drives the whole path: a PNG is loaded, fitted on white, reduced to
 * palette indices, encoded and collected as an entry under its file name. WriteIconLibrary then
 * checks and sorts the entries before it lays out offsets, so a refused name leaves both files
 * untouched. Below that, encoding goes from surface to plain pixel array to rows, where EncodeRow
 * chooses between runs and literal blocks. No state is kept between calls.
 */
#include "screen/icon_pack.h"

#include <algorithm>
#include <filesystem>

#include "base/lebytes.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "screen/icon.h"

namespace {

// Counts are stored in one byte, so a longer run or literal block is split.
constexpr int MAX_RUN = 255;
// Fewer differing pixels than this are cheaper as single-pixel runs than as a literal block.
constexpr int MIN_LITERAL = 3;

void AppendPair(std::string& out, int a, int b) {
    out.push_back(static_cast<char>(a));
    out.push_back(static_cast<char>(b));
}

int CountRun(const uint8_t* row, int from, int width) {
    int end = from + 1;
    while (end < width && end - from < MAX_RUN && row[end] == row[from])
        ++end;
    return end - from;
}

// Pixels from `from` up to the next run of two equal pixels (at most 255).
int CountLiteral(const uint8_t* row, int from, int width) {
    int end = from;
    while (end < width && end - from < MAX_RUN && CountRun(row, end, width) < 2)
        ++end;
    return end - from;
}

// Appends one row as byte pairs: count and value for a run, or 0 and a length followed by the
// pixels themselves. The row 5 5 5 7 8 6 9 9 becomes 3 5, then 0 3 7 8 6 0, then 2 9. CountLiteral
// is reached only when no run starts at x, so it returns at least 1 and the loop moves on.
void EncodeRow(const uint8_t* row, int width, std::string& out) {
    int x = 0;
    while (x < width) {
        const int run = CountRun(row, x, width);
        if (run >= 2) {
            AppendPair(out, run, row[x]);
            x += run;
            continue;
        }
        const int literal = CountLiteral(row, x, width);
        // A block of length 1 would read 0 1, the same pair that ends the image, so short
        // stretches must go out as runs of one.
        if (literal < MIN_LITERAL) {
            for (int i = 0; i < literal; ++i)
                AppendPair(out, 1, row[x + i]);
        } else {
            AppendPair(out, 0, literal);
            out.append(reinterpret_cast<const char*>(row + x), static_cast<size_t>(literal));
            // An odd block gets a padding byte, so the next code starts at an even offset again.
            if (literal & 1) out.push_back(0);
        }
        x += literal;
    }
}

// Sorts the entries in place after checking the names. Names with a zero byte are refused because
// the comparison works on C strings and would see only the part before it.
bool CheckNames(std::vector<SIconLibraryEntry>& entries, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error != nullptr) *error = text;
        return false;
    };
    for (const SIconLibraryEntry& entry : entries) {
        if (entry.name.empty() || entry.name.size() > ICON_NAME_LEN ||
            entry.name.find('\0') != std::string::npos)
            return fail("Icon name \"" + entry.name + "\" must have 1 to 8 characters");
    }
    std::sort(entries.begin(), entries.end(), [](const SIconLibraryEntry& a, const SIconLibraryEntry& b) {
        return CompareIconNames(a.name.c_str(), b.name.c_str()) < 0;
    });
    // Equal names are neighbours after the sort, so comparing each entry with the one before it
    // finds duplicates, including names that differ only in case.
    for (size_t i = 1; i < entries.size(); ++i) {
        if (CompareIconNames(entries[i - 1].name.c_str(), entries[i].name.c_str()) == 0)
            return fail("Icon name \"" + entries[i].name + "\" comes twice");
    }
    return true;
}

plat::CSurface FitOnWhite(const plat::CSurface& picture, int width, int height) {
    if (picture.GetWidth() == width && picture.GetHeight() == height) return picture;
    // The smaller ratio makes both sides fit. A 100 x 50 picture going into 74 x 62 gets scale
    // 0.74, becomes 74 x 37 and is placed 12 pixels from the top.
    const double scale = std::min(static_cast<double>(width) / picture.GetWidth(),
                                  static_cast<double>(height) / picture.GetHeight());
    // Adding 0.5 rounds to the nearest pixel, and the lower bound of 1 keeps a very thin picture
    // from vanishing.
    const int fit_width = std::max(1, static_cast<int>(picture.GetWidth() * scale + 0.5));
    const int fit_height = std::max(1, static_cast<int>(picture.GetHeight() * scale + 0.5));
    plat::CSurface scaled = plat::ScaleSurface(picture, fit_width, fit_height);
    plat::CSurface fitted(width, height, plat::EPixelFormat::RGB_32);
    plat::CDeviceContext target(&fitted);
    target.FillSolidRect({0, 0, width, height}, 0xFFFFFF);
    const plat::CDeviceContext source(&scaled);
    target.BitBlt((width - fit_width) / 2, (height - fit_height) / 2, fit_width, fit_height, source, 0, 0,
                  plat::SRCCOPY);
    return fitted;
}

// Creates the folder a DOS name lies in, when it has one.
bool CreateParentFolder(std::string_view dos_name) {
    const size_t slash = dos_name.find_last_of("\\/");
    return slash == std::string_view::npos || slash == 0 || plat::CreateFolder(dos_name.substr(0, slash));
}

}  // namespace

std::string EncodeIconImage(const uint8_t* pixels, int width, int height) {
    std::string out = "HO";
    AppendLe32(out, 0);
    AppendLe32(out, static_cast<uint32_t>(width));
    AppendLe32(out, static_cast<uint32_t>(height));
    AppendLe32(out, 8);  // bits per pixel
    // Rows are stored bottom first although the input has the top row first. The pair 0 0
    // separates rows; the top row, written last, is closed by the end mark 0 1 alone.
    for (int y = height - 1; y >= 0; --y) {
        EncodeRow(pixels + static_cast<size_t>(y) * width, width, out);
        if (y > 0) AppendPair(out, 0, 0);
    }
    AppendPair(out, 0, 1);
    return out;
}

plat::CSurface QuantiseToPalette(const plat::CSurface& picture) {
    plat::CSurface indexed(picture.GetWidth(), picture.GetHeight(), plat::EPixelFormat::INDEXED_8);
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            indexed.SetPixel(x, y, plat::FindNearestPaletteIndex(picture.GetPixelColor(x, y)));
    return indexed;
}

std::string EncodeIconSurface(const plat::CSurface& indexed) {
    const int width = indexed.GetWidth();
    // EncodeIconImage needs rows of exactly `width` bytes with no gaps, so the pixels are copied
    // out one by one.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * indexed.GetHeight());
    for (int y = 0; y < indexed.GetHeight(); ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(indexed.GetPixel(x, y));
    return EncodeIconImage(pixels.data(), width, indexed.GetHeight());
}

bool WriteIconLibrary(std::string_view index_name, std::string_view data_name,
                      std::vector<SIconLibraryEntry> entries, std::string* error) {
    if (!CheckNames(entries, error)) return false;
    std::string index;
    std::string data;
    for (const SIconLibraryEntry& entry : entries) {
        // The zeroed record pads short names, since string::copy adds no terminator.
        IconIndexRecord record{};
        entry.name.copy(record.name, ICON_NAME_LEN);
        record.format = entry.format;
        // The offset is taken before the image is appended: after a first image of 100 bytes, the
        // second entry gets offset 100.
        record.offset = static_cast<uint32_t>(data.size());
        record.length = static_cast<uint32_t>(entry.image.size());
        index += FormatIconIndexRecord(record);
        data += entry.image;
    }
    // The data file is saved before the index, so a failed data save leaves the existing index as
    // it was.
    if (CreateParentFolder(data_name) && CreateParentFolder(index_name) &&
        plat::SaveFileAtomically(data_name, data) && plat::SaveFileAtomically(index_name, index))
        return true;
    if (error != nullptr) *error = plat::GetLastFileError();
    return false;
}

bool PackIconFolder(const std::string& host_folder, int size, std::string_view index_name,
                    std::string_view data_name, std::string* error) {
    namespace fs = std::filesystem;
    const SIconPixelSize pixel_size = GetIconClassSize(size);
    std::vector<SIconLibraryEntry> entries;
    std::error_code failure;
    // A folder that cannot be opened gives an empty iteration, which ends in the "No PNG pictures"
    // message below.
    for (const fs::directory_entry& file : fs::directory_iterator(host_folder, failure)) {
        std::string extension = file.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (!file.is_regular_file() || extension != ".png") continue;
        plat::CSurface picture;
        if (!plat::LoadPicture(file.path().string(), picture, error)) return false;
        const plat::CSurface fitted = FitOnWhite(picture, pixel_size.width_px, pixel_size.height_px);
        entries.push_back(
            {plat::Utf8ToCp1252(file.path().stem().string()), EncodeIconSurface(QuantiseToPalette(fitted))});
    }
    if (entries.empty()) {
        if (error != nullptr) *error = "No PNG pictures in " + host_folder;
        return false;
    }
    return WriteIconLibrary(index_name, data_name, std::move(entries), error);
}
