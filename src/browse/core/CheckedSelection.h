// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a checked selector holds: a list of named items, each with a check
// mark, and one line of selection text, the names of the checked items joined
// by "," in the order they were checked. The text never grows beyond 255
// characters. Widget-free, so that the rules can be tested on their own; the
// checked combo box shows one of these.
class TCheckedSelection {
public:
    static constexpr qsizetype MaxTextLength = 255;
    // The error raised when a name would make the text too long.
    static const char *const TooManyItemsMessage;

    qsizetype Count() const { return FItems.size(); }
    const QStringList &Items() const { return FItems; }
    QString Item(qsizetype i) const { return FItems.at(i); }
    bool IsChecked(qsizetype i) const { return FChecked.at(i); }
    QString Text() const { return FText; }

    // Any change of the item list removes every check mark and empties the text.
    void Clear();
    void AddItem(const QString &name);
    // Clear, then AddItem for each name in turn.
    void SetItems(const QStringList &names);

    // The user checks or unchecks an item. Checking sets the mark and appends
    // the name to the text, unless the name stands there already as one of
    // its comma-separated words; unchecking clears the mark and takes the
    // name out of the text. Raises std::runtime_error(TooManyItemsMessage)
    // when appending would let the text reach 256 characters; nothing changes
    // then. Returns whether the mark or the text changed.
    bool SetChecked(qsizetype i, bool checked);
    // The program checks an item: the same, except that an item whose name
    // stands in the text already keeps its mark as it is.
    bool CheckItem(qsizetype i);

    // Returns whether the text changed.
    bool SetText(const QString &text);

private:
    bool HasWord(const QString &name) const;
    void Append(const QString &name);

    QStringList FItems;
    QList<bool> FChecked;
    QString FText;
};
