/*
 * Folds accented Latin letters to plain ASCII one character at a time. A character inside the
 * folded range first gets a fixed spelling from undecomposedBase; when there is none, it gets the
 * ASCII letters of its Unicode decomposition. A character for which neither gives anything, or any
 * character outside the range, is copied unchanged. No character is ever dropped, and ligatures
 * make the text longer.
 */
#include "AccentFolding.h"

namespace {

bool inFoldedBlocks(QChar c) {
    // Inclusive range: the Latin-1 letters and Latin Extended-A that the header names.
    return c.unicode() >= 0x00C0 && c.unicode() <= 0x017F;
}

bool isAsciiLetter(QChar c) {
    // Combining accents from a decomposition fail this test, so only the base letters are kept.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Letters of those blocks that Unicode does not decompose into base letter + accent.
QString undecomposedBase(QChar c) {
    switch (c.unicode()) {
    case 0x00C6:
        return QStringLiteral("AE");
    case 0x00E6:
        return QStringLiteral("ae");
    case 0x00D0:
    case 0x0110:
        return QStringLiteral("D");
    case 0x00F0:
    case 0x0111:
        return QStringLiteral("d");
    case 0x00D8:
        return QStringLiteral("O");
    case 0x00F8:
        return QStringLiteral("o");
    case 0x00DF:
        return QStringLiteral("ss");
    case 0x0126:
        return QStringLiteral("H");
    case 0x0127:
        return QStringLiteral("h");
    case 0x0131:
        return QStringLiteral("i");
    case 0x0141:
        return QStringLiteral("L");
    case 0x0142:
        return QStringLiteral("l");
    case 0x0152:
        return QStringLiteral("OE");
    case 0x0153:
        return QStringLiteral("oe");
    case 0x0166:
        return QStringLiteral("T");
    case 0x0167:
        return QStringLiteral("t");
    default:
        return {};
    }
}

// The ASCII letters of the character's decomposition (Š → "S", Ĳ → "IJ"); empty when it
// has none (×, ÷, Þ).
QString decomposedBase(QChar c) {
    QString base;
    for (const QChar part : c.decomposition()) {
        if (isAsciiLetter(part))
            base += part;
    }
    return base;
}

} // namespace

QString foldLatinAccents(const QString& text) {
    QString folded;
    // Reserves one output character per input character; ligatures and ß grow the text beyond
    // that.
    folded.reserve(text.size());
    for (const QChar c : text) {
        QString base;
        if (inFoldedBlocks(c)) {
            base = undecomposedBase(c);
            if (base.isEmpty())
                base = decomposedBase(c);
        }
        // An empty base means no folding, and the original character is kept.
        folded += base.isEmpty() ? QString(c) : base;
    }
    return folded;
}
