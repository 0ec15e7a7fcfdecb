// The RTF and text writers of the document window.
#include "pctools/rtfwriter.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/text.h"

namespace {

// Qt keeps this character in the text at the place of an embedded object such as a picture; the
// writers strip it from text runs so that it never shows up as a stray character.
constexpr char32_t OBJECT_REPLACEMENT = 0xFFFC;
// An inch is 1440 twips, and 1440 / 96 = 15.
constexpr int TWIPS_PER_PIXEL = 15;  // at 96 pixels an inch
constexpr const char* PICTURE_MARK = "[picture]";

// The fonts and colours a document uses, in order of first use.
struct STables {
    std::vector<QString> fonts;
    // Black is there from the start, so it is \cf1 in any document.
    std::vector<QColor> colours{QColor(Qt::black)};

    // The index returned is the number used in \f, so entries may only be appended: runs already
    // written refer to them.
    int Font(const QString& family) {
        const auto found = std::find(fonts.begin(), fonts.end(), family);
        if (found != fonts.end()) return int(found - fonts.begin());
        fonts.push_back(family);
        return int(fonts.size()) - 1;
    }
    // Numbers start at 1 because entry 0 of the written table is the reader's automatic colour.
    // With only black present, a new red goes to index 1 and returns 2.
    int Colour(const QColor& colour) {
        const auto found = std::find(colours.begin(), colours.end(), colour);
        if (found != colours.end()) return int(found - colours.begin()) + 1;
        colours.push_back(colour);
        return int(colours.size());
    }
};

QString FamilyOf(const QTextCharFormat& format, const QTextDocument& document) {
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.front().isEmpty()) return families.front();
    return document.defaultFont().family();
}

// A default font sized in pixels reports -1 points; the lower bound of 1 keeps \fs positive.
double PointSizeOf(const QTextCharFormat& format, const QTextDocument& document) {
    const double size = format.fontPointSize();
    return size > 0 ? size : std::max(1.0, document.defaultFont().pointSizeF());
}

QColor ColourOf(const QTextCharFormat& format) {
    return format.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : format.foreground().color();
}

// Walks whole code points, so a surrogate pair arrives as one character. The blank after a control
// word such as \tab ends it and is swallowed by the reader.
void AppendEscapedText(std::string& out, const QString& text) {
    for (const char32_t c : text.toStdU32String()) {
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == 0x2028 || c == '\n') {
            // U+2028 is Qt's line break inside a paragraph, so it becomes \line and not \par.
            out += "\\line ";
        } else if (c >= 0x20 && c < 0x80) {
            out += char(c);
        } else if (const int code = plat::UnicodeToCp1252(c); code >= 0x80) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\'%02x", code & 0xFF);
            out += hex;
        } else if (c >= 0x20 && c <= 0xFFFF) {
            out += "\\u" + std::to_string(int(int16_t(uint16_t(c)))) + "?";
        } else {
            out += '?';
        }
    }
}

std::string PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// \picw and \pich give the stored pixels, the goals the size shown: a 148 x 124 image shown at 74
// x 62 gets goals of 1110 x 930 twips. An image that cannot be found adds nothing, so the braces
// stay balanced.
void AppendPicture(std::string& out, const QTextDocument& document, const QTextImageFormat& format) {
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
    const QImage image = resource.value<QImage>();
    if (image.isNull()) return;
    const int width = format.width() > 0 ? int(std::lround(format.width())) : image.width();
    const int height = format.height() > 0 ? int(std::lround(format.height())) : image.height();
    char head[160];
    std::snprintf(head, sizeof head, "{\\pict\\pngblip\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d\n",
                  image.width(), image.height(), width * TWIPS_PER_PIXEL, height * TWIPS_PER_PIXEL);
    // The head's final line break also ends \pichgoal; without it the first hex digits would be
    // read as part of its number.
    out += head;
    static const char digits[] = "0123456789abcdef";
    const std::string png = PngBytes(image);
    for (size_t i = 0; i < png.size(); ++i) {
        // The cast matters where char is signed: a byte from 0x80 up would otherwise give a
        // negative index.
        out += digits[uint8_t(png[i]) >> 4];
        out += digits[uint8_t(png[i]) & 0x0F];
        if (i % 64 == 63) out += '\n';
    }
    out += "}";
}

// \plain clears what earlier runs set, so only attributes that are on need a code. Fonts and
// colours are entered in the tables as a side effect.
std::string RunFormat(const QTextCharFormat& format, const QTextDocument& document, STables& tables) {
    std::string codes = "\\plain\\f" + std::to_string(tables.Font(FamilyOf(format, document)));
    // \fs counts half points: 10.5 points give \fs21.
    codes += "\\fs" + std::to_string(int(std::lround(PointSizeOf(format, document) * 2)));
    if (format.fontWeight() >= QFont::Bold) codes += "\\b";
    if (format.fontItalic()) codes += "\\i";
    if (format.fontUnderline()) codes += "\\ul";
    codes += "\\cf" + std::to_string(tables.Colour(ColourOf(format)));
    // The blank keeps a text that starts with digits from running into the \cf number.
    return codes + " ";
}

std::string FontTable(const STables& tables) {
    std::string out = "{\\fonttbl";
    for (size_t i = 0; i < tables.fonts.size(); ++i) {
        out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
        AppendEscapedText(out, tables.fonts[i]);
        out += ";}";
    }
    return out + "}\n";
}

std::string ColourTable(const STables& tables) {
    // The lone semicolon is the empty entry 0, which makes the numbers from STables::Colour fit.
    std::string out = "{\\colortbl;";
    for (const QColor& colour : tables.colours)
        out += "\\red" + std::to_string(colour.red()) + "\\green" + std::to_string(colour.green()) +
               "\\blue" + std::to_string(colour.blue()) + ";";
    return out + "}\n";
}

}  // namespace

// Builds the body first, because its runs fill the font and colour tables that must stand before
// it in the output.
std::string WriteRtf(const QTextDocument& document, bool bWithPictures, int from) {
    STables tables;
    // Registered first, the default font gets number 0, which \deff0 refers to.
    tables.Font(document.defaultFont().family());
    std::string body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.position() + fragment.length() <= from) continue;
            // A fragment at 10 of length 5 with from = 12 loses 2 characters and writes 3.
            const int skip = std::max(0, from - fragment.position());
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                if (bWithPictures)
                    for (int i = skip; i < fragment.length(); ++i)
                        AppendPicture(body, document, format.toImageFormat());
                continue;
            }
            body += "{" + RunFormat(format, document, tables);
            QString text = fragment.text().mid(skip);
            text.remove(QChar(OBJECT_REPLACEMENT));
            AppendEscapedText(body, text);
            body += "}";
        }
        // A block's length includes its separator, so a block of 5 letters at 0 still gives its
        // \par for from = 5 but not for 6. The last block's \par comes with the closing brace.
        if (block.next().isValid() && block.position() + block.length() > from) body += "\\par\n";
    }
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\n" + FontTable(tables) + ColourTable(tables) + "\\pard " +
           body + "\\par\n}\n";
}

// Walks blocks and fragments as WriteRtf does, with the same cut at from. Line ends stand only
// between blocks, so the last line has none.
std::string WriteDocumentText(const QTextDocument& document, bool bTextized, int from) {
    std::string out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.position() + fragment.length() <= from) continue;
            const int skip = std::max(0, from - fragment.position());
            if (fragment.charFormat().isImageFormat()) {
                if (bTextized)
                    for (int i = skip; i < fragment.length(); ++i)
                        out += PICTURE_MARK;
                continue;
            }
            QString text = fragment.text().mid(skip);
            text.remove(QChar(OBJECT_REPLACEMENT));
            // Must precede the conversion, as Windows-1252 has no U+2028.
            text.replace(QChar(0x2028), QString("\r\n"));
            out += plat::Utf8ToCp1252(text.toStdString());
        }
        if (block.next().isValid() && block.position() + block.length() > from) out += "\r\n";
    }
    return out;
}
