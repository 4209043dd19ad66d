// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/core/RtfTextCore.h"

namespace rtf {

namespace {

// Destinations whose text and bytes are not read (a picture's are its data).
bool TextUnread(TDest d) {
    // Byte and Text return at once for these destinations, so their bytes never reach the decode
    // buffer. Text hands a picture's text to PictureText before it gets here, so Pict here only
    // drops a picture's hex escapes and escaped bytes.
    switch (d) {
    case TDest::Skip:
    case TDest::Upr:
    case TDest::Pict:
    case TDest::Object:
    case TDest::Result:
    case TDest::Pn:
    case TDest::ListTable:
    case TDest::List:
    case TDest::ListLevel:
    case TDest::ListOverrideTable:
    case TDest::ListOverride:
    case TDest::DrawObject:
        return true;
    default:
        return false;
    }
}

} // namespace

// Bytes are gathered per code page and decoded only when a token that is not text arrives. Every
// such token first calls FlushBytes, so decoded text reaches the output ahead of the paragraph,
// cell or group event that follows it.
void TRtfTextCore::Walk() {
    TRtfTokenizer tokens(FData);
    TTextGroup root;
    root.cp = FDocCp;
    FStack.reserve(64);
    FStack.push_back(root);
    for (bool more = true; more;) {
        const TToken t = tokens.Next();
        switch (t.kind) {
        case TTokenKind::End:
            more = false;
            break;
        case TTokenKind::GroupStart:
            FlushBytes();
            OpenGroup();
            break;
        case TTokenKind::GroupEnd:
            FlushBytes();
            CloseGroup(t.end);
            // Once the document group has closed, reading stops if only blanks are left. Anything
            // else is read as content with the root reopened, so a second closing brace is not
            // warned about as unbalanced.
            if (FRootClosed) {
                if (tokens.RestIsBlank()) {
                    more = false;
                    break;
                }
                Warnings.Add(QStringLiteral("text after the end of the document read as content"));
                FRootClosed = false;
            }
            break;
        case TTokenKind::ControlWord:
            ControlWord(t);
            break;
        case TTokenKind::Binary:
            Binary(t);
            break;
        case TTokenKind::ControlSymbol:
            ControlSymbol(t.symbol);
            break;
        case TTokenKind::HexChar:
            Byte(char(t.byte));
            break;
        case TTokenKind::BadHex:
            // It counts as one character where a \uN fallback is skipped.
            Warnings.Add(QStringLiteral("invalid hex escape skipped"));
            FlushBytes();
            CountSkip();
            break;
        case TTokenKind::Text:
            Text(t.bytes);
            break;
        }
    }
    FlushBytes();
    // Only the root state is left but its closing brace never came, or no group was ever opened.
    if (FStack.size() == 1 && FSkippedDepth == 0 && !FRootClosed)
        Warnings.Add(QStringLiteral("the file ends before the document's closing brace"));
    if (FStack.size() > 1 || FSkippedDepth > 0) {
        Warnings.Add(QStringLiteral("%1 group(s) not closed at the end of the file")
                         .arg(FStack.size() - 1 + FSkippedDepth));
        // Finish what is usable (a field's result, a paragraph's list); drop half-read pictures.
        while (FStack.size() > 1) {
            // A half-read picture or object gets its role cleared after DropUnfinished, so the
            // CloseGroup below reaches the None case and never calls FinishRole to emit it.
            // Fields, font entries and other roles are closed normally.
            if (Cur().role == TGroupRole::Pict || Cur().role == TGroupRole::Object) {
                DropUnfinished(Cur().role);
                Cur().role = TGroupRole::None;
            }
            CloseGroup(FData.size());
        }
    }
    // A hidden run that is still pending gets its mark before the end. A table whose row has
    // ended, or whose text has left the table, is closed. Otherwise the last paragraph is finished
    // unless a paragraph end already finished it.
    FlushRun();
    if (TableActive() && (TableRowEnded() || !Cur().inTable))
        ExitTable();
    else if (!FPendingPar)
        FinishParagraph(false);
}

void TRtfTextCore::OpenGroup() {
    // Past MaxDepth, and inside an already skipped group, groups are only counted. The matching
    // closing braces count them down again in CloseGroup, so the stack stays balanced.
    if (FSkippedDepth > 0 || int(FStack.size()) >= MaxDepth) {
        if (FSkippedDepth == 0)
            Warnings.Add(QStringLiteral("groups nested deeper than %1 skipped").arg(MaxDepth));
        ++FSkippedDepth;
        return;
    }
    if (!FSeenRoot) {
        FSeenRoot = true;
        return; // the document group itself uses the root state
    }
    FUcSkip = 0;
    TTextGroup g = Cur();
    // In the font table each subgroup is one font entry, and closing it commits that entry.
    g.role = g.dest == TDest::FontTable ? TGroupRole::FontEntry : TGroupRole::None;
    g.ignorable = false;
    FStack.push_back(g);
    GroupOpened();
}

void TRtfTextCore::CloseGroup(qsizetype end) {
    if (FSkippedDepth > 0) {
        --FSkippedDepth;
        return;
    }
    FUcSkip = 0;
    // A brace that closes the root sets FRootClosed, and only the first time. Any later brace at
    // the root, or one before any group was opened, is warned about and dropped.
    if (FStack.size() <= 1) {
        if (FSeenRoot && !FRootClosed)
            FRootClosed = true;
        else
            Warnings.Add(QStringLiteral("unbalanced closing brace ignored"));
        return;
    }
    // The role is acted on before the pop, so FinishRole and the field code still see the closing
    // group's own state through Cur().
    const TGroupRole role = Cur().role;
    switch (role) {
    case TGroupRole::FontEntry:
    case TGroupRole::FontTable:
        FFonts.CommitEntry();
        break;
    case TGroupRole::Field:
        if (!FFields.Empty()) {
            const TFieldFrame field = FFields.Close();
            // A field with no \fldrslt that stands in the text shows either its SYMBOL character
            // or its button text. A field nested inside another field's instruction shows neither.
            if (!field.hasResult && !field.inInst && Cur().dest == TDest::Content &&
                !InsertSymbol(field.inst))
                AppendText(ButtonText(field.inst));
        }
        break;
    case TGroupRole::None:
        break;
    default:
        FinishRole(role, end);
        break;
    }
    GroupClosed(role);
    FStack.pop_back();
    // With the font table now read, a group that has chosen no font takes the code page of the
    // \deff font.
    if (role == TGroupRole::FontTable && Cur().font < 0)
        Cur().cp = CodePageOfFont(FDeff);
}

bool TRtfTextCore::CountSkip() {
    if (FUcSkip > 0) {
        --FUcSkip;
        return true;
    }
    return false;
}

void TRtfTextCore::ControlSymbol(char c) {
    switch (c) {
    // Escaped braces and backslashes are ordinary bytes of the current code page, and they are
    // also counted against a fallback in Byte.
    case '\\':
    case '{':
    case '}':
        Byte(c);
        return;
    case '*':
        // Only the next control word looks at this flag. ControlWord clears it in every case, and
        // so does Binary.
        Cur().ignorable = true;
        return;
    case '\r':
    case '\n':
        FlushBytes();
        if (CountSkip())
            return;
        if (Cur().dest == TDest::Content)
            EndParagraph(false);
        return;
    default:
        break;
    }
    FlushBytes();
    if (CountSkip())
        return;
    switch (c) {
    case '~':
        AppendChar(0x00A0);
        break;
    case '-':
        AppendChar(0x00AD);
        break;
    case '_':
        AppendChar(0x2011);
        break;
    case '\t':
        AppendChar('\t');
        break;
    default:
        break;
    }
}

void TRtfTextCore::Binary(const TToken &t) {
    FlushBytes();
    // Binary data is kept only inside a picture. In every other destination it is skipped whole,
    // as one token.
    Cur().ignorable = false;
    if (t.truncated)
        Warnings.Add(QStringLiteral("\\bin longer than the file"));
    if (CurrentDest() == TDest::Pict)
        BinaryData(t);
}

void TRtfTextCore::ControlWord(const TToken &t) {
    FlushBytes();
    TTextGroup &g = Cur();
    const TKeyword *k = FindKeyword(t.word);
    const TDest dest = CurrentDest();
    if (!k) {
        // Unknown ignorable destinations are optional by definition: skipped silently.
        if (g.ignorable && dest != TDest::Skip)
            SetDest(TDest::Skip);
        g.ignorable = false;
        CountSkip();
        return;
    }
    const bool wasIgnorable = g.ignorable;
    g.ignorable = false;
    if (dest == TDest::Skip)
        return;
    if (k->kind == TKeywordKind::Destination) {
        Destination(*k, t, dest);
        return;
    }
    // Only a destination or \rtf may follow \*. Any other known word there drops the whole group.
    if (wasIgnorable && k->target != TTarget::Document) {
        // An ignorable group opened by a word that is not a destination.
        SetDest(TDest::Skip);
        return;
    }
    const int value = k->ValueOf(t.hasParam, t.param);

    // Words of the document, which act wherever they are.
    switch (k->target) {
    case TTarget::Document:
        return;
    case TTarget::AnsiCharset:
        FDocCp = 1252;
        return;
    case TTarget::CharacterSet:
        FDocCp = value;
        g.cp = FDocCp;
        return;
    case TTarget::AnsiCodePage:
        // \ansicpg is taken only for a positive code page that the codec set can decode. The
        // group's code page changes only while no font is chosen, because a chosen font's code
        // page comes first.
        if (t.param > 0 && FCodePages.Get(t.param).IsValid()) {
            FDocCp = t.param;
            if (g.font < 0)
                g.cp = FDocCp;
        }
        return;
    case TTarget::DefaultFont:
        FDeff = value;
        return;
    case TTarget::UnicodeSkip:
        g.uc = value;
        return;
    case TTarget::Unicode: {
        int v = t.param;
        if (v < 0)
            v += 65536;
        if (v < 0 || v > 0xFFFF)
            v = 0xFFFD;
        const int uc = g.uc;
        FUcSkip = 0;
        if (dest != TDest::Pict)
            AppendChar(char16_t(v));
        FUcSkip = uc;
        return;
    }
    default:
        break;
    }

    // The font table here; the other destinations' builders take the words
    // they know and ignore the rest.
    if (dest == TDest::FontTable) {
        // \f starts a new entry, which decodes in the document code page until \fcharset or \cpg
        // names another. The entry's name bytes are then decoded in that code page.
        if (k->target == TTarget::Font) {
            FFonts.BeginEntry(value);
            g.cp = FDocCp;
        } else if (k->target == TTarget::FontCharset) {
            if (const int cp = FFonts.Charset(value); cp > 0)
                g.cp = cp;
        } else if (k->target == TTarget::FontCodePage) {
            if (const int cp = FFonts.EntryCodePage(value); cp > 0)
                g.cp = cp;
        }
        return;
    }
    // Every destination other than the text gets the first look at a word, and a true answer from
    // DestinationWord consumes it.
    if (dest != TDest::Content && DestinationWord(dest, *k, value))
        return;

    // Formatting and events of the text.
    switch (k->target) {
    case TTarget::Char:
        // Of the character and paragraph slots, only hidden text and being in a table change what
        // text is read.
        if (k->id == uint8_t(TCharSlot::Hidden))
            g.hidden = value != 0;
        break;
    case TTarget::Para:
        if (k->id == uint8_t(TParaSlot::InTable))
            g.inTable = value != 0;
        break;
    case TTarget::Plain:
        g.hidden = false;
        // \plain goes back to the default font and its code page, and ends hidden text.
        g.font = FDeff;
        g.cp = CodePageOfFont(FDeff);
        break;
    case TTarget::Font:
        g.font = value;
        g.cp = CodePageOfFont(value);
        break;
    case TTarget::ParagraphDefaults:
        g.inTable = false;
        break;
    case TTarget::Character:
        if (!CountSkip())
            AppendChar(char16_t(value));
        return;
    case TTarget::Footnote:
        // The automatic number of a footnote's mark (the footnote itself is skipped).
        if (!CountSkip() && dest == TDest::Content)
            AppendText(QString::number(++FFootnotes));
        return;
    case TTarget::EndParagraph:
    case TTarget::PageBreak:
        if (CountSkip())
            return;
        if (dest == TDest::Content)
            EndParagraph(k->target == TTarget::PageBreak);
        return;
    case TTarget::Cell:
        if (dest == TDest::Content)
            EndCell();
        return;
    case TTarget::NestedCell:
        // Nested tables are flattened into the outer cell, one paragraph per cell.
        Warnings.Add(QStringLiteral("nested table flattened"));
        if (dest == TDest::Content)
            EndParagraph(false);
        return;
    case TTarget::Row:
        if (dest == TDest::Content)
            EndRow();
        return;
    default:
        break;
    }
    FormatWord(*k, value);
}

void TRtfTextCore::Destination(const TKeyword &k, const TToken &t, TDest parent) {
    TTextGroup &g = Cur();
    const TDest d = k.Dest();
    // A destination that names its parents opens only inside one of them. In any other place it is
    // reported and its group is skipped.
    if (k.parents != 0 && !(k.parents & DestBit(parent))) {
        MisplacedDestination(d);
        SetDest(TDest::Skip);
        return;
    }
    switch (d) {
    case TDest::FontTable:
        SetDest(TDest::FontTable, TGroupRole::FontTable);
        FFonts.BeginTable();
        return;
    case TDest::FontNoFamily:
        // Our own mark on the font of text that had no font family of its own.
        if (parent == TDest::FontTable)
            FFonts.MarkNoFamily();
        SetDest(TDest::Skip);
        return;
    case TDest::UnicodeTwin:
    case TDest::TextBox:
        // \ud's text is the Unicode twin of \upr's; a text box's text is shown
        // in the flow, where its drawing object is anchored.
        SetDest(TDest::Content);
        return;
    case TDest::SkipWithWarning:
        Warnings.Add(QStringLiteral("\\%1 skipped")
                         .arg(QString::fromLatin1(k.word.data(), qsizetype(k.word.size()))));
        SetDest(TDest::Skip);
        return;
    case TDest::NestTableProps:
        // The row definition of a nested table, which some writers fill with the
        // cells' text as well: read as content (the nested table is flattened).
        g.nestProps = true;
        return;
    case TDest::PictureAlternative:
        return; // Word's picture, also as the shown result of an object
    case TDest::Field:
        // When Open refuses the field, its whole group is skipped and no field frame is pushed for
        // CloseGroup to close.
        if (!FFields.Open(parent == TDest::FieldInst)) {
            SetDest(TDest::Skip);
            return;
        }
        g.role = TGroupRole::Field;
        return;
    case TDest::FieldInst:
        SetDest(FFields.Empty() ? TDest::Skip : TDest::FieldInst);
        return;
    case TDest::FieldResult:
        FieldResult(parent);
        return;
    default:
        BeginDestination(k, t, parent);
        return;
    }
}

void TRtfTextCore::FieldResult(TDest parent) {
    // A \fldrslt of a field nested in another field's instruction is read into that outer
    // instruction.
    if (!FFields.Empty() && FFields.Innermost().inInst && parent == TDest::FieldInst) {
        FFields.BeginResultInInstruction();
        SetDest(TDest::FieldInstResult);
        return;
    }
    if (parent != TDest::Content) {
        SetDest(TDest::Skip);
        return;
    }
    // The result is marked as present, so CloseGroup does not add button text as well. A SYMBOL
    // field's character is inserted here and its result group is skipped.
    if (!FFields.Empty()) {
        FFields.Innermost().hasResult = true;
        // A SYMBOL field shows the character its instruction names; the
        // result is only a copy of it.
        if (InsertSymbol(FFields.Innermost().inst)) {
            SetDest(TDest::Skip);
            return;
        }
    }
    FieldResultBegins();
}

void TRtfTextCore::Byte(char c) {
    const TDest d = CurrentDest();
    if (TextUnread(d))
        return;
    switch (d) {
    case TDest::FontTable:
        if (CountSkip())
            return;
        // In the font table, ';' ends the entry. The bytes gathered so far are decoded first, so
        // the name is complete before it is committed.
        if (c == ';') {
            FlushBytes();
            FFonts.CommitEntry();
            return;
        }
        break;
    case TDest::ColorTable:
        // Colour-table bytes other than ';' carry nothing, and a ';' ends one colour entry.
        if (!CountSkip() && c == ';')
            ColorEntryEnd();
        return;
    default:
        if (CountSkip())
            return;
        break;
    }
    // A run is always decoded in one code page. A change of font code page mid-run decodes what
    // came before it first.
    if (!FBytes.isEmpty() && FBytesCp != Cur().cp)
        FlushBytes();
    FBytesCp = Cur().cp;
    FBytes.append(c);
}

void TRtfTextCore::Text(QByteArrayView text) {
    const TDest d = CurrentDest();
    if (d == TDest::Pict) {
        PictureText(text);
        return;
    }
    if (TextUnread(d))
        return;
    const char *p = text.data();
    const qsizetype n = text.size();
    // In plain text with no fallback pending, bytes are added in spans instead of one at a time.
    // Each tab ends a span and becomes its own character. For example, "a\tb" gives the span "a",
    // a tab, then the span "b".
    if (d == TDest::Content && FUcSkip == 0) {
        // The common case: a run of plain text.
        qsizetype k = 0;
        while (k < n) {
            qsizetype e = k;
            while (e < n && p[e] != '\t')
                ++e;
            if (e > k) {
                if (!FBytes.isEmpty() && FBytesCp != Cur().cp)
                    FlushBytes();
                FBytesCp = Cur().cp;
                FBytes.append(p + k, e - k);
            }
            if (e < n) {
                FlushBytes();
                AppendChar('\t');
                ++e;
            }
            k = e;
        }
        return;
    }
    // Elsewhere, or while a fallback is pending, each byte goes through Byte, so every byte counts
    // as one skipped character.
    for (qsizetype k = 0; k < n; ++k)
        Byte(p[k]);
}

void TRtfTextCore::FlushBytes() {
    if (FBytes.isEmpty())
        return;
    // FDecoded is a buffer reused from run to run, so it is emptied before each decode.
    FDecoded.truncate(0);
    FCodePages.Get(FBytesCp).Decode(FBytes.constData(), FBytes.size(), FDecoded);
    FBytes.truncate(0); // keeps the buffer for the next run
    AppendText(FDecoded);
}

void TRtfTextCore::AppendText(const QString &s) {
    const TDest d = CurrentDest();
    switch (d) {
    case TDest::Content:
        // A paragraph, row or table that is waiting is opened before the text lands in it.
        EnsureParagraph();
        ContentText(s);
        return;
    case TDest::FontTable:
        FFonts.AppendName(s);
        return;
    case TDest::FieldInst:
    case TDest::FieldInstResult:
        // A nested field's result belongs to the instruction around it.
        FFields.AppendInstruction(s, Cur().dest == TDest::FieldInstResult);
        return;
    default:
        DestinationText(d, s);
        return;
    }
}

void TRtfTextCore::EnsureParagraph() {
    const bool intbl = Cur().inTable;
    const bool table = TableActive();
    // The checks run in order. Leave a table the text is no longer in. Start the next row after
    // \row. Enter a table when the text is in one. Add the column a \cell past the last column
    // asked for. Then open the paragraph that is waiting.
    if (!FPendingPar && !intbl && !table)
        return; // the common case: more text of the same paragraph
    if (table && !intbl) {
        ExitTable();
    } else if (TableActive() && TableRowEnded()) {
        FlushRun();
        TableNextRow();
        // The new row's first cell already holds an empty paragraph, so the waiting paragraph is
        // not opened again.
        FPendingPar = false;
    }
    if (!TableActive() && intbl) {
        FlushRun();
        FPendingPar = false;
        TableEnter();
    }
    if (TableActive() && TableColumnPending()) {
        FlushRun();
        // True when the table already has MaxColumns columns. The text then goes to a new
        // paragraph in the last cell instead of a new column.
        if (TableTakePendingColumn())
            FPendingPar = true;
    }
    if (FPendingPar) {
        FlushRun();
        NewParagraph();
        FPendingPar = false;
    }
}

void TRtfTextCore::EndParagraph(bool page) {
    EnsureParagraph();
    FinishParagraph(page);
    // The next paragraph opens only when more content comes, so a closing \par leaves no empty
    // paragraph at the end.
    FPendingPar = true;
}

void TRtfTextCore::ExitTable() {
    FlushRun();
    TableExit();
    FPendingPar = false;
}

void TRtfTextCore::EndCell() {
    if (CountSkip())
        return;
    bool &intbl = Cur().inTable;
    if (!TableActive() && !intbl) {
        // A cell mark outside any table ends the paragraph.
        EndParagraph(false);
        return;
    }
    const bool was = intbl;
    // A \cell counts as table text even without \intbl, so EnsureParagraph enters or stays in the
    // table. The group's own flag is restored afterwards.
    intbl = true;
    EnsureParagraph();
    FinishParagraph(false);
    Cur().inTable = was;
    TableNextCell();
}

void TRtfTextCore::EndRow() {
    // \row outside any table does nothing, and the next row starts only when more table text
    // arrives.
    if (!TableActive())
        return;
    FlushRun();
    TableEndRow();
}

// SYMBOL code [\\f "font"] [\\s points] [\\u | \\a | \\j | \\h]: the character
// in the font the switches name.
bool TRtfTextCore::InsertSymbol(const QString &instruction) {
    const std::optional<TSymbolField> symbol = ParseSymbolField(instruction);
    if (!symbol)
        return false;
    // The \f switch overrides the current font only when the font table has a font of that name.
    int font = Cur().font;
    if (symbol->hasFont)
        if (const int id = FFonts.FontNamed(symbol->font); id >= 0)
            font = id;
    QString text;
    if (symbol->unicode || symbol->code > 0xFF) {
        text = QChar(char16_t(symbol->code));
    } else {
        const char byte = char(symbol->code);
        FCodePages.Get(CodePageOfFont(font)).Decode(&byte, 1, text);
    }
    SymbolText(*symbol, text, font, instruction);
    return true;
}

} // namespace rtf
