// Text output of the drawing layer: our own line layout (breaks, alignment, cutting) and glyph blending.
#include <algorithm>
#include <climits>
#include <string>

#include "platform/font.h"
#include "platform/gdi.h"

namespace plat {

namespace {

// Lays out text and blends its glyphs into the drawing target. DrawText takes the full path:
// LayOutLines turns the text into finished lines, DrawText places each one in the rectangle,
// DrawTextLine paints the background and walks the characters, and BlendGlyph writes the pixels
// inside the clip. TextOut skips the layout and hands its text to DrawTextLine as one line. The
// public drawing calls check the font and the target first; the helpers rely on that.
constexpr std::string_view ELLIPSIS = "...";

// Splits at CR LF, CR and LF.
std::vector<std::string_view> SplitParagraphs(std::string_view text) {
    // The pieces are views into text, so the caller's buffer must outlive them. There is at least
    // one piece: "" gives one empty paragraph, and "a\r\nb\n" gives "a", "b" and "".
    std::vector<std::string_view> paragraphs;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        paragraphs.push_back(text.substr(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise add an empty paragraph.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    paragraphs.push_back(text.substr(start));
    return paragraphs;
}

// Greedy breaking at blanks: the blanks at a break are dropped; a word wider than the line stays whole.
void BreakParagraph(std::string_view paragraph, const CFont& font, int max_width,
                    std::vector<std::string>& lines) {
    size_t position = 0;
    bool emitted = false;
    while (position < paragraph.size()) {
        size_t line_end = position;  // end of the last word that fits
        size_t scan = position;
        while (scan < paragraph.size()) {
            size_t word_end = paragraph.find(' ', scan);
            if (word_end == std::string_view::npos) word_end = paragraph.size();
            // The first word is taken without measuring, so each pass moves forward even when that
            // word is too wide. Leading blanks of a paragraph give an empty word at position,
            // which leaves line_end there; the real word after them then still counts as first and
            // keeps the blanks before it.
            bool first_word = line_end == position;
            if (!first_word &&
                font.MeasureText(paragraph.substr(position, word_end - position)) > max_width) {
                break;
            }
            line_end = word_end;
            scan = paragraph.find_first_not_of(' ', word_end);
            if (scan == std::string_view::npos) scan = paragraph.size();
        }
        // If each character measured 10 and max_width were 50, "ab cd ef" would give "ab cd" (50
        // fits, 80 does not) and then "ef".
        lines.emplace_back(paragraph.substr(position, line_end - position));
        emitted = true;
        position = paragraph.find_first_not_of(' ', line_end);
        if (position == std::string_view::npos) break;
    }
    // An empty paragraph still takes up a line, so blank lines keep their height.
    if (!emitted) lines.emplace_back();
}

// The longest start of `line` that fits `max_width`, with "..." appended when `ellipsis`.
std::string CutToWidth(const std::string& line, const CFont& font, int max_width, bool ellipsis) {
    if (font.MeasureText(line) <= max_width) return line;
    // The room for the dots is set aside first. With max_width 50 and dots 12 wide, the characters
    // may use 38.
    int budget = max_width - (ellipsis ? font.MeasureText(ELLIPSIS) : 0);
    size_t kept = 0;
    int width = 0;
    while (kept < line.size() && width + font.GetCharWidth(static_cast<uint8_t>(line[kept])) <= budget) {
        width += font.GetCharWidth(static_cast<uint8_t>(line[kept]));
        ++kept;
    }
    std::string result = line.substr(0, kept);
    if (ellipsis) result += ELLIPSIS;
    return result;
}

std::vector<std::string> LayOutLines(std::string_view text, const CFont& font, int max_width,
                                     uint32_t flags) {
    std::vector<std::string> lines;
    // DT_SINGLELINE wins over DT_WORDBREAK, and CR and LF then stay in the line as ordinary
    // characters.
    if (flags & DT_SINGLELINE) {
        lines.emplace_back(text);
    } else {
        for (std::string_view paragraph : SplitParagraphs(text)) {
            if (flags & DT_WORDBREAK) {
                BreakParagraph(paragraph, font, max_width, lines);
            } else {
                lines.emplace_back(paragraph);
            }
        }
    }
    // Cutting comes after breaking, so it also shortens a single word that BreakParagraph left
    // wider than the line.
    if (flags & (DT_END_ELLIPSIS | DT_CUT_TO_WIDTH)) {
        for (std::string& line : lines)
            line = CutToWidth(line, font, max_width, (flags & DT_END_ELLIPSIS) != 0);
    }
    return lines;
}

}  // namespace

void CDeviceContext::BlendGlyph(int x, int y, uint8_t code, const RECT& clip) {
    const SGlyphImage& glyph = m_font->GetGlyph(code);
    // Summed in 64 bits, as a position near the int limits plus the glyph offset could overflow.
    // The test below rejects distant glyphs before the values are narrowed.
    const long long far_left = static_cast<long long>(x) + glyph.m_left;
    const long long far_top = static_cast<long long>(y) + glyph.m_top;
    if (far_left >= clip.right || far_left + glyph.m_width <= clip.left || far_top >= clip.bottom ||
        far_top + glyph.m_height <= clip.top) {
        return;
    }
    const int left = static_cast<int>(far_left);  // within reach of the clip rectangle now
    const int top = static_cast<int>(far_top);
    RECT area = IntersectRects(RECT{left, top, left + glyph.m_width, top + glyph.m_height}, clip);
    const bool colour_target = m_target->GetFormat() == EPixelFormat::RGB_32;
    for (int row = area.top; row < area.bottom; ++row) {
        // The coverage holds one byte per pixel, row by row, and is indexed from the glyph's own
        // corner. With left at -2 and a clip starting at 0, the first byte read in a row is number
        // 2.
        const uint8_t* coverage = glyph.m_coverage.data() + static_cast<size_t>(row - top) * glyph.m_width;
        for (int column = area.left; column < area.right; ++column) {
            uint8_t alpha = coverage[column - left];
            if (alpha == 0) continue;
            if (colour_target) {
                // The pixel is addressed directly, so the clip has to lie inside the target.
                uint32_t& pixel = m_target->GetRow(row)[column];
                pixel = alpha == 255 ? m_text_colour : BlendColours(m_text_colour, pixel, alpha);
            } else if (alpha >= 128) {
                m_target->SetPixel(column, row, ConvertColour(m_text_colour));
            }
        }
    }
}

void CDeviceContext::DrawTextLine(int x, int y, std::string_view line, const RECT& clip,
                                  bool fill_background) {
    if (fill_background) {
        RECT box{x, y, ClampToInt(static_cast<long long>(x) + m_font->MeasureText(line)),
                 ClampToInt(static_cast<long long>(y) + m_font->GetHeight())};
        // The background goes down before the glyphs, through a temporary brush; the caller's
        // brush is put back right after the fill.
        SBrush old = SelectBrush(SBrush::MakeSolid(m_bk_colour));
        PatBltRect(IntersectRects(box, clip), PATCOPY);
        SelectBrush(old);
    }
    for (char c : line) {
        if (x >= clip.right) break;  // also keeps x from overflowing
        uint8_t code = static_cast<uint8_t>(c);
        BlendGlyph(x, y, code, clip);
        x += m_font->GetCharWidth(code);
    }
}

// No layout takes place here: line breaks in the text are drawn as character codes like the rest.
void CDeviceContext::TextOut(int x, int y, std::string_view text) {
    if (!m_font || !m_target) return;
    DrawTextLine(x, y, text, GetDrawableRect(), m_bk_mode == OPAQUE);
}

SIZE CDeviceContext::GetTextExtent(std::string_view text) const {
    if (!m_font) return SIZE{};
    return SIZE{m_font->MeasureText(text), m_font->GetHeight()};
}

int CDeviceContext::DrawText(std::string_view text, RECT* rect, uint32_t flags) {
    if (!m_font || !rect) return 0;
    const int line_height = m_font->GetHeight();
    // An inverted rectangle is an empty one.
    const int rect_width = ClampToInt(std::max(0LL, static_cast<long long>(rect->right) - rect->left));
    const std::vector<std::string> lines = LayOutLines(text, *m_font, rect_width, flags);
    const int text_height = static_cast<int>(lines.size()) * line_height;
    // Measuring needs no target and draws nothing. Left and top stay; right and bottom are set
    // from the widest line and the line count, so three lines of height 16 put bottom at top + 48.
    // With DT_WORDBREAK the incoming width decides the breaks.
    if (flags & DT_CALCRECT) {
        int widest = 0;
        for (const std::string& line : lines)
            widest = std::max(widest, m_font->MeasureText(line));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + text_height;
        return text_height;
    }
    int y = rect->top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER) {
            // A line of height 16 in a rectangle from 10 to 50 starts at 10 + 24 / 2 = 22. A line
            // taller than the rectangle gives a negative half and starts above its top.
            y = ClampToInt(rect->top + (static_cast<long long>(rect->bottom) - rect->top - line_height) / 2);
        } else if (flags & DT_BOTTOM) {
            y = ClampToInt(static_cast<long long>(rect->bottom) - line_height);
        }
    }
    if (!m_target) return text_height;
    RECT clip = GetDrawableRect();
    if (!(flags & DT_NOCLIP)) clip = IntersectRects(clip, *rect);
    const bool fill_background = m_bk_mode == OPAQUE && !(flags & DT_TRANSPARENT_BACKGROUND);
    for (const std::string& line : lines) {
        int width = m_font->MeasureText(line);
        int x = rect->left;
        if (flags & DT_CENTER) {
            // With left 100 and width 200, a line of 50 starts at 175; one of 230 starts at 85 and
            // sticks out equally on both sides.
            x = ClampToInt(rect->left + (static_cast<long long>(rect_width) - width) / 2);
        } else if (flags & DT_RIGHT) {
            x = ClampToInt(static_cast<long long>(rect->right) - width);
        }
        // Lines below the clip are skipped, but the returned height still covers the whole text.
        if (y >= clip.bottom) break;
        DrawTextLine(x, y, line, clip, fill_background);
        y += line_height;
    }
    return text_height;
}

}  // namespace plat
