// Screen fonts: DejaVu faces read from the font files, metrics from their tables, glyphs rendered by Qt.
#include "platform/font.h"

#include <QByteArray>
#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/text.h"

namespace plat {

namespace {

// Turns a requested face, height and weight into a finished CFont whose widths and glyph images
// are plain tables. CFont::Create supplies the Windows-1252 code points and hands over to
// CreateWithCharset, which maps the face to a font file, fetches its bytes from a process-wide
// cache and reads the design metrics. From those it derives the em size, then lets one
// CGlyphRenderer draw the glyphs in turn. The metrics must come before the real QRawFont, because
// its pixel size is computed from them. Failures give nullptr and a message where the caller
// passed a string for it.
struct SFaceFiles {
    const char* m_name;
    const char* m_regular_file;
    const char* m_bold_file;
};

constexpr SFaceFiles SANS{"DejaVu Sans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
constexpr SFaceFiles SANS_CONDENSED{"DejaVu Sans Condensed", "DejaVuSansCondensed.ttf",
                                    "DejaVuSansCondensed-Bold.ttf"};
constexpr SFaceFiles SANS_MONO{"DejaVu Sans Mono", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"};
// Weights from here up load the bold file and lower ones the regular file; nothing in between is
// synthesised.
constexpr int BOLD_FROM_WEIGHT = 600;

// Matching ignores case, and the order of the tests decides mixed names: a name holding both
// "mono" and "condensed" gets the condensed sans face. An empty or unknown name falls through to
// SANS, so a face is found for any input.
const SFaceFiles& MapFace(std::string_view face) {
    std::string lower(face);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "tahoma" || lower == "muhle" || lower.find("condensed") != std::string::npos) {
        return SANS_CONDENSED;
    }
    if (lower.find("mono") != std::string::npos) return SANS_MONO;
    return SANS;
}

// The font file's bytes, read once per process.
bool ReadFontFile(const char* file_name, QByteArray& data, std::string* error) {
    // The lock is held across the disk read as well, so two threads asking for the same file
    // cannot both load it or change the map at once.
    static std::mutex lock;
    static std::map<std::string, QByteArray> loaded;
    std::lock_guard guard(lock);
    if (auto found = loaded.find(file_name); found != loaded.end()) {
        data = found->second;
        return true;
    }
    std::vector<std::string> folders;
    // The folder from the environment is tried before the system folder, so a file there wins over
    // an installed one of the same name. Later changes to the variable do not affect files already
    // in the cache.
    if (const char* own = std::getenv("ZEPH_FONT_DIR")) folders.emplace_back(own);
    folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    for (const std::string& folder : folders) {
        QFile file(QString::fromStdString(folder + "/" + file_name));
        if (file.open(QIODevice::ReadOnly)) {
            data = file.readAll();
            // Only successful reads are stored; after a failure the next call searches the folders
            // again. QByteArray shares its data, so the cached copy costs no second buffer.
            loaded[file_name] = data;
            return true;
        }
    }
    if (error)
        *error = std::string("Font file ") + file_name +
                 " not found (install fonts-dejavu-core and fonts-dejavu-extra)";
    return false;
}

// Font tables are big-endian: bytes 0x08 0x00 give 8 << 8 | 0 = 2048. The casts to uint8_t keep
// bytes from 0x80 up from being sign-extended. An offset outside the table, or an absent table,
// reads as 0, which ReadDesignMetrics uses to detect unusable fonts.
int ReadU16(const QByteArray& table, int offset) {
    if (offset < 0 || offset + 2 > table.size()) return 0;
    return static_cast<uint8_t>(table[offset]) << 8 | static_cast<uint8_t>(table[offset + 1]);
}

// The design-unit metrics the layout is computed from.
struct SDesignMetrics {
    int m_units_per_em = 0;
    int m_win_ascent = 0;
    int m_win_descent = 0;
    int m_long_metrics = 0;
    QByteArray m_hmtx;

    // An hmtx record is 4 bytes, with the advance in the first two. Glyphs beyond the last full
    // record share its advance: with 3 records, glyph 7 uses entry 2, read at offset 8.
    int GetAdvance(quint32 glyph) const {
        if (m_long_metrics <= 0) return 0;
        int entry = std::min(static_cast<int>(glyph), m_long_metrics - 1);
        return ReadU16(m_hmtx, entry * 4);
    }
};

// The byte offsets are fixed by the OpenType table formats. The checks at the end guard the later
// divisions by the em size and by ascent plus descent; a missing hmtx is not refused here and
// would give zero advances.
bool ReadDesignMetrics(const QRawFont& font, SDesignMetrics& metrics) {
    QByteArray head = font.fontTable("head");
    QByteArray os2 = font.fontTable("OS/2");
    QByteArray hhea = font.fontTable("hhea");
    metrics.m_units_per_em = ReadU16(head, 18);
    metrics.m_win_ascent = ReadU16(os2, 74);
    metrics.m_win_descent = ReadU16(os2, 76);
    metrics.m_long_metrics = ReadU16(hhea, 34);
    metrics.m_hmtx = font.fontTable("hmtx");
    return metrics.m_units_per_em > 0 && metrics.m_win_ascent + metrics.m_win_descent > 0;
}

// Renders one glyph into a scratch image and keeps the inked part.
class CGlyphRenderer {
public:
    // The scratch image leaves room around the cell for ink that overhangs it. For a 20 px cell it
    // is 68 x 44, with the pen at x 24 and the cell on rows 12 to 31. The font is kept by
    // reference and must outlive the renderer.
    CGlyphRenderer(const QRawFont& font, int cell_height_px, int ascent_px)
        : m_font(font),
          m_origin_x(cell_height_px + 4),
          m_cell_top(cell_height_px / 2 + 2),
          m_ascent_px(ascent_px),
          m_image(cell_height_px * 3 + 8, cell_height_px * 2 + 4, QImage::Format_ARGB32_Premultiplied) {}

    SGlyphImage Render(quint32 glyph) {
        // One image serves all glyphs, so the ink of the previous one has to be wiped first.
        m_image.fill(Qt::transparent);
        {
            // The inner block ends the painter before Crop reads the pixels. White on transparent
            // makes a pixel's alpha equal to its coverage.
            QPainter painter(&m_image);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.setPen(Qt::white);
            QGlyphRun run;
            run.setRawFont(m_font);
            run.setGlyphIndexes({glyph});
            run.setPositions({QPointF(0, 0)});
            painter.drawGlyphRun(QPointF(m_origin_x, m_cell_top + m_ascent_px), run);
        }
        return Crop();
    }

private:
    SGlyphImage Crop() const {
        // The bounds start inverted, so the first inked pixel sets all four; right still at -1
        // afterwards means no ink, as for a space, and yields an empty glyph.
        int left = m_image.width(), top = m_image.height(), right = -1, bottom = -1;
        for (int y = 0; y < m_image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
            for (int x = 0; x < m_image.width(); ++x) {
                if (qAlpha(row[x]) == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        SGlyphImage glyph;
        if (right < 0) return glyph;
        // Offsets become relative to the pen and the cell top: ink starting at column 26 with the
        // pen at 24 gives m_left 2. Ink left of the pen gives a negative value.
        glyph.m_left = left - m_origin_x;
        glyph.m_top = top - m_cell_top;
        glyph.m_width = right - left + 1;
        glyph.m_height = bottom - top + 1;
        glyph.m_coverage.reserve(static_cast<size_t>(glyph.m_width) * glyph.m_height);
        for (int y = top; y <= bottom; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
            for (int x = left; x <= right; ++x)
                glyph.m_coverage.push_back(static_cast<uint8_t>(qAlpha(row[x])));
        }
        return glyph;
    }

    const QRawFont& m_font;
    int m_origin_x;
    int m_cell_top;
    int m_ascent_px;
    QImage m_image;
};

std::array<char32_t, 256> GetCp1252CodePoints() {
    std::array<char32_t, 256> code_points{};
    for (int code = 0; code < 256; ++code) {
        // Codes from 0x80 up that map to a code point below 0xA0 count as controls too, and become
        // 0, meaning blank.
        bool control = code < 0x20 || code == 0x7F || (code >= 0x80 && Cp1252ToUnicode(code) < 0xA0);
        code_points[code] = control ? 0 : Cp1252ToUnicode(static_cast<uint8_t>(code));
    }
    return code_points;
}

}  // namespace

std::unique_ptr<CFont> CFont::Create(std::string_view face, int cell_height_px, int weight,
                                     std::string* error) {
    static const std::array<char32_t, 256> cp1252 = GetCp1252CodePoints();
    return CreateWithCharset(face, cell_height_px, weight, cp1252, error);
}

std::unique_ptr<CFont> CFont::CreateWithCharset(std::string_view face, int cell_height_px, int weight,
                                                const std::array<char32_t, 256>& code_points,
                                                std::string* error) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (error) *error = "Fonts need the platform app";
        return nullptr;
    }
    if (cell_height_px < 1 || cell_height_px > 1000) {
        if (error) *error = "Font height out of range";
        return nullptr;
    }
    const SFaceFiles& files = MapFace(face);
    QByteArray data;
    if (!ReadFontFile(weight >= BOLD_FROM_WEIGHT ? files.m_bold_file : files.m_regular_file, data, error)) {
        return nullptr;
    }
    SDesignMetrics design;
    // The size 12 is arbitrary: this instance only serves to read tables, whose values are in
    // design units.
    if (!ReadDesignMetrics(QRawFont(data, 12), design)) {
        if (error) *error = std::string("Font file of ") + files.m_name + " has no usable metrics";
        return nullptr;
    }
    // Scales the em so that ascent plus descent fill the cell. With 1000 units per em, ascent
    // 1000, descent 250 and a 20 px cell, the em is 20 * 1000 / 1250 = 16 px.
    const double em_px = static_cast<double>(cell_height_px) * design.m_units_per_em /
                         (design.m_win_ascent + design.m_win_descent);
    QRawFont raw(data, em_px, QFont::PreferVerticalHinting);

    std::unique_ptr<CFont> font(new CFont());
    font->m_face_name = files.m_name;
    font->m_weight = weight;
    font->m_ascent_px =
        static_cast<int>(std::lround(static_cast<double>(cell_height_px) * design.m_win_ascent /
                                     (design.m_win_ascent + design.m_win_descent)));
    // Taken as the remainder, not rounded separately, so that GetHeight returns exactly the
    // requested cell height.
    font->m_descent_px = cell_height_px - font->m_ascent_px;
    CGlyphRenderer renderer(raw, cell_height_px, font->m_ascent_px);
    for (int code = 0; code < 256; ++code) {
        if (code_points[code] == 0) continue;
        char32_t code_point = code_points[code];
        QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&code_point, 1));
        // Glyph 0 is the font's missing-glyph box. Skipping it keeps width 0 and an empty image,
        // which BuildTrgFile relies on to notice a missing character.
        if (glyphs.size() != 1 || glyphs[0] == 0) continue;
        // The advance comes from design units, not from the hinted glyph: 600 units at a 16 px em
        // and 1000 units per em are 9.6, stored as 10.
        font->m_widths[code] =
            static_cast<int>(std::lround(design.GetAdvance(glyphs[0]) * em_px / design.m_units_per_em));
        font->m_glyphs[code] = renderer.Render(glyphs[0]);
    }
    return font;
}

int CFont::MeasureText(std::string_view text) const {
    int width = 0;
    // Where char is signed, codes from 0x80 up are negative; the cast turns them into valid
    // indices 128 to 255.
    for (char c : text)
        width += m_widths[static_cast<uint8_t>(c)];
    return width;
}

}  // namespace plat
