// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/core/FontTable.h"

namespace rtf {

namespace {

// Old font tables name the character set in the font name ("Arial CE").
int CodePageOfFontName(const QString &name) {
    // Each suffix is tried against the end of the name in this order, and the first match wins. A
    // name that ends in none of them gives 0.
    static const std::pair<const char *, int> suffixes[] = {
        {" CE", 1250},     {" Cyr", 1251},          {" Greek", 1253},
        {" Tur", 1254},    {" (Hebrew)", 1255},     {" (Arabic)", 1256},
        {" Baltic", 1257}, {" (Vietnamese)", 1258}, {" Thai", 874},
    };
    for (const auto &[suffix, cp] : suffixes)
        if (name.endsWith(QLatin1String(suffix)))
            return cp;
    return 0;
}

} // namespace

void TFontTable::BeginEntry(int id) {
    // A second \f with the same id starts the pending entry over without saving it. A different id
    // first commits the entry before it.
    if (FPending && FId != id)
        CommitEntry();
    FId = id;
    FCharset = -1;
    FCpg = 0;
    FName.clear();
    FPending = true;
}

int TFontTable::Charset(int charset) {
    // The name itself is in the font's code page; a symbol font's name is plain ANSI.
    FCharset = charset;
    const int cp = CodePageOfCharset(charset);
    // Only a page that can be decoded is returned. Charset 1, unknown charsets and pages without a
    // decoder give 0, and so does the Symbol page, because its number is negative.
    return cp > 0 && FCodePages.Get(cp).IsValid() ? cp : 0;
}

int TFontTable::EntryCodePage(int codePage) {
    FCpg = codePage;
    return codePage > 0 && FCodePages.Get(codePage).IsValid() ? codePage : 0;
}

void TFontTable::AppendName(const QString &text) {
    FName += text;
    FPending = true;
}

void TFontTable::CommitEntry() {
    if (!FPending)
        return;
    FPending = false;
    QString name = FName;
    FName.clear();
    // Control characters are removed and the ends trimmed, so a name broken over lines is still
    // read as one name.
    name.removeIf([](QChar ch) { return ch.unicode() < 0x20; });
    name = name.trimmed();
    TFontDef def;
    def.name = name;
    // Order of choice: a \cpg page that decodes, then \fcharset, then a suffix of the name.
    // \fcharset 0, for example, gives 1252.
    if (FCpg > 0 && FCodePages.Get(FCpg).IsValid())
        def.cp = FCpg;
    else if (FCharset >= 0)
        def.cp = CodePageOfCharset(FCharset);
    else
        def.cp = CodePageOfFontName(name);
    // A font named Symbol with charset 0, charset 2 or no charset takes the Symbol page, whatever
    // the steps above chose.
    if ((FCharset <= 0 || FCharset == 2) &&
        name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        def.cp = TCodePage::Symbol;
    if (FNoFamily)
        def.name.clear();
    FNoFamily = false;
    // Only the first entry for an id is kept. Later entries with the same id, and entries read
    // without any \f, are dropped.
    if (FId >= 0 && !FFonts.contains(FId))
        FFonts.insert(FId, def);
    // Cleared here as well as in BeginEntry, so a name that follows without a new \f is committed
    // with no charset or page of its own.
    FCharset = -1;
    FCpg = 0;
}

const TFontDef *TFontTable::Find(int id) const {
    const auto it = FFonts.constFind(id);
    return it == FFonts.constEnd() ? nullptr : &it.value();
}

int TFontTable::CodePageOf(int id, int docCp) const {
    const TFontDef *def = Find(id);
    // An unknown font, or one that names no page, is read in docCp. A Symbol font gives
    // TCodePage::Symbol.
    return !def || def->cp == 0 ? docCp : def->cp;
}

int TFontTable::FontNamed(const QString &name) {
    // A linear search; when several fonts share a name, the first one met in hash order is
    // returned.
    for (auto it = FFonts.cbegin(); it != FFonts.cend(); ++it)
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    if (name.isEmpty())
        return -1;
    // The id is 0x40000000 plus the count of fonts so far. Because each insert raises the count,
    // own fonts made one after another get different ids.
    const int id = 0x40000000 + int(FFonts.size()); // a font of our own, after the table's
    TFontDef def;
    def.name = name;
    // Any Wingdings name (matched by prefix), Symbol and Webdings get the Symbol page, so their
    // bytes map as the constructor of TCodePage lays out for it.
    if (name.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive) ||
        name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Webdings"), Qt::CaseInsensitive) == 0)
        def.cp = TCodePage::Symbol;
    FFonts.insert(id, def);
    return id;
}

} // namespace rtf
