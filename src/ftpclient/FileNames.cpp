/*
 * Splits names into folder, base name and extension, treating "/", "\" and ":" as separators. It
 * also screens names typed by the operator. Typed names with control characters are refused, and
 * messages show such characters as "?".
 */
#include "FileNames.h"

#include <algorithm>

namespace {

qsizetype lastPathSeparator(const QString& name) {
    // lastIndexOf gives -1 for a missing separator, so a plain name yields -1.
    return std::max({name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'), name.lastIndexOf(u':')});
}

// Position of the dot that starts the extension, or -1.
qsizetype extensionDot(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot inside a folder name does not count. "v1.2/readme" has its dot at 2, before the
    // separator at 4, so it has no extension.
    return dot > lastPathSeparator(name) ? dot : -1;
}

} // namespace

QString ExtractFileExt(const QString& name) {
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot);
}

QString ExtractFileNameEX(const QString& name) {
    const qsizetype dot = extensionDot(name);
    const QString withoutExtension = dot < 0 ? name : name.left(dot);
    // ".profile" has its dot at 0, after no separator (-1), so the extension is the whole name and
    // this returns an empty base name.
    return withoutExtension.mid(lastPathSeparator(withoutExtension) + 1);
}

QString saveDialogFilter(const QString& extension) {
    // ".pdf" gives ".pdf files (*.pdf);;Tutti i files (*)".
    return QStringLiteral("%1 files (*%1);;Tutti i files (*)").arg(extension);
}

bool isAcceptableTypedName(const QString& name) {
    if (name == u"." || name == u"..")
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control;
    });
}

QString printableName(const QString& name) {
    QString shown = name;
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return shown;
}
