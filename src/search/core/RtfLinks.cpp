// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/core/RtfLinks.h"

#include "rtf/core/RtfKeywords.h"
#include "rtf/core/RtfTextCore.h"

#include <vector>

namespace {

using namespace rtf;

// The Underline slot value that, together with the link colour, makes text link text; any other
// underline value ends the current run.
constexpr int DottedUnderline = 2;

// Reads what formatting the text is in, group by group, and gathers the runs
// that carry the link formatting. Tables only end runs: where the text of a
// cell goes does not matter here.
class TLinkReader : public TRtfTextCore {
public:
    explicit TLinkReader(QByteArrayView data) : TRtfTextCore(data) {}

    // Walk drives the callbacks below over the whole content; the final EndRun keeps a link run
    // that reaches the end of the document, which would otherwise be dropped.
    QStringList Read() {
        Walk();
        EndRun();
        return FRuns;
    }

protected:
    // Each group starts with a copy of the enclosing formatting, so changes made inside it are
    // undone when it closes.
    void GroupOpened() override { FStates.push_back(FStates.back()); }
    // The base state is never popped, so back() stays valid even when closing braces outnumber
    // opening ones.
    void GroupClosed(TGroupRole) override {
        if (FStates.size() > 1)
            FStates.pop_back();
    }
    // Only colour-table component words are taken: each is stored in the entry being read and true
    // is returned, and every other word gets false.
    bool DestinationWord(TDest dest, const TKeyword &k, int value) override {
        if (dest != TDest::ColorTable || k.target != TTarget::ColorComponent)
            return false;
        FEntry[k.id] = value;
        FEntrySet = true;
        return true;
    }
    // One flag per colour-table entry, in table order, so a colour number indexes FColors
    // directly; an entry is the link colour only when its components were given and are exactly 0,
    // 128, 0.
    void ColorEntryEnd() override {
        // An entry without components is the "auto" colour.
        FColors.push_back(FEntrySet && FEntry[0] == 0 && FEntry[1] == 128 && FEntry[2] == 0);
        FEntry[0] = FEntry[1] = FEntry[2] = 0;
        FEntrySet = false;
    }
    // Plain resets both underline and colour to 0; only the underline and foreground slots matter
    // here, and every other word is ignored.
    void FormatWord(const TKeyword &k, int value) override {
        TState &s = FStates.back();
        if (k.target == TTarget::Plain) {
            s = TState{};
        } else if (k.target == TTarget::Char && k.id == uint8_t(TCharSlot::Underline)) {
            s.Underline = value;
        } else if (k.target == TTarget::Char && k.id == uint8_t(TCharSlot::Foreground)) {
            s.Color = value;
        }
    }
    // Hidden text neither adds to nor ends a run. For example, with colour 2 and underline 2 where
    // FColors[2] is true, the text is appended; plain text between two link words ends the first
    // run, giving two runs.
    void ContentText(const QString &s) override {
        if (Cur().hidden)
            return;
        const TState &state = FStates.back();
        const bool link = state.Underline == DottedUnderline && state.Color >= 0 &&
                          size_t(state.Color) < FColors.size() && FColors[size_t(state.Color)];
        if (link)
            FRun += s;
        else
            EndRun();
    }

    // Runs end only on formatting, paragraph and table boundaries, so the core's flushes are
    // ignored.
    void FlushRun() override {}
    void NewParagraph() override { EndRun(); }
    void FinishParagraph(bool) override { EndRun(); }
    bool TableActive() const override { return FTable; }
    bool TableRowEnded() const override { return FRowEnded; }
    // No column is ever pending here, because cell content is not placed anywhere.
    bool TableColumnPending() const override { return false; }
    void TableEnter() override {
        EndRun();
        FTable = true;
        FRowEnded = false;
    }
    void TableNextRow() override {
        EndRun();
        FRowEnded = false;
    }
    bool TableTakePendingColumn() override { return false; }
    void TableExit() override {
        EndRun();
        FTable = false;
        FRowEnded = false;
    }
    void TableNextCell() override { EndRun(); }
    void TableEndRow() override {
        EndRun();
        FRowEnded = true;
    }

private:
    struct TState {
        int Color = 0;
        int Underline = 0;
    };

    // Empty runs are never stored, so several boundaries in a row add nothing.
    void EndRun() {
        if (!FRun.isEmpty())
            FRuns.append(FRun);
        FRun.clear();
    }

    // Starts with one default state, so back() is valid before any group opens.
    std::vector<TState> FStates{TState{}};
    std::vector<bool> FColors;
    int FEntry[3] = {0, 0, 0};
    bool FEntrySet = false;
    bool FTable = false;
    bool FRowEnded = false;
    QString FRun;
    QStringList FRuns;
};

} // namespace

// Input that does not begin with the RTF header yields an empty list without being parsed.
QStringList LinkRunsOfRtf(QByteArrayView content) {
    if (!content.startsWith("{\\rtf"))
        return {};
    TLinkReader reader(content);
    return reader.Read();
}
