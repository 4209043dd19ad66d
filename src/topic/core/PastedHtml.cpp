// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/core/PastedHtml.h"

namespace {

bool IsSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// True when an <img> tag starts at html[at] ("<img" and a blank, "/" or ">").
bool ImgTagAt(const QString &html, qsizetype at) {
    if (at + 4 >= html.size() || html.at(at) != u'<')
        return false;
    if (QStringView(html).mid(at + 1, 3).compare(QLatin1String("img"), Qt::CaseInsensitive) != 0)
        return false;
    const QChar next = html.at(at + 4);
    return IsSpace(next) || next == u'/' || next == u'>';
}

struct TImgTag {
    qsizetype End = -1; // just past the closing ">"; -1 when the tag never closes
    QString Src;
    QString Alt;
    bool HasSrc = false;
};

// Reads the attributes of the <img> tag that starts at html[at].
TImgTag ReadImgTag(const QString &html, qsizetype at) {
    TImgTag tag;
    qsizetype i = at + 4;
    const qsizetype n = html.size();
    while (i < n) {
        while (i < n && (IsSpace(html.at(i)) || html.at(i) == u'/'))
            ++i;
        if (i >= n)
            break;
        if (html.at(i) == u'>') {
            tag.End = i + 1;
            return tag;
        }
        const qsizetype nameStart = i;
        while (i < n && !IsSpace(html.at(i)) && html.at(i) != u'=' && html.at(i) != u'>' &&
               html.at(i) != u'/')
            ++i;
        const QString name = html.mid(nameStart, i - nameStart).toLower();
        qsizetype j = i;
        while (j < n && IsSpace(html.at(j)))
            ++j;
        if (j >= n || html.at(j) != u'=')
            continue; // an attribute without a value
        i = j + 1;
        while (i < n && IsSpace(html.at(i)))
            ++i;
        if (i >= n)
            break;
        QString value;
        const QChar quote = html.at(i);
        if (quote == u'"' || quote == u'\'') {
            const qsizetype close = html.indexOf(quote, i + 1);
            if (close < 0)
                break;
            value = html.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const qsizetype valueStart = i;
            while (i < n && !IsSpace(html.at(i)) && html.at(i) != u'>')
                ++i;
            value = html.mid(valueStart, i - valueStart);
        }
        if (name == QLatin1String("src")) {
            tag.Src = value.trimmed();
            tag.HasSrc = true;
        } else if (name == QLatin1String("alt")) {
            tag.Alt = value;
        }
    }
    return tag;
}

bool IsDataAddress(const QString &src) {
    return src.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// An attribute's text as text of the page: its entities stay as they are,
// and nothing in it can open a tag.
QString AsPageText(const QString &alt) {
    QString text = alt;
    text.replace(u'<', QLatin1String("&lt;"));
    text.replace(u'>', QLatin1String("&gt;"));
    return text;
}

} // namespace

QString ReplaceOutsidePictures(const QString &html) {
    QString result;
    qsizetype copied = 0;
    qsizetype at = html.indexOf(u'<');
    while (at >= 0) {
        if (!ImgTagAt(html, at)) {
            at = html.indexOf(u'<', at + 1);
            continue;
        }
        const TImgTag tag = ReadImgTag(html, at);
        if (tag.End < 0) {
            // A tag that never closes shows nothing: leave it out with the rest.
            result += QStringView(html).mid(copied, at - copied);
            copied = html.size();
            break;
        }
        if (!tag.HasSrc || !IsDataAddress(tag.Src)) {
            result += QStringView(html).mid(copied, at - copied);
            result += AsPageText(tag.Alt);
            copied = tag.End;
        }
        at = html.indexOf(u'<', tag.End);
    }
    result += QStringView(html).mid(copied);
    return result;
}
