// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/core/CheckedSelection.h"

#include <stdexcept>

const char *const TCheckedSelection::TooManyItemsMessage = "Too many items selected";

void TCheckedSelection::Clear() {
    FItems.clear();
    FChecked.clear();
    FText.clear();
}

void TCheckedSelection::AddItem(const QString &name) {
    FItems.append(name);
    // Refilling with false clears every mark, not just the new one: with two items checked, adding
    // a third leaves all three unchecked and the text empty.
    FChecked.fill(false, FItems.size());
    FText.clear();
}

void TCheckedSelection::SetItems(const QStringList &names) {
    FItems = names;
    FChecked.fill(false, FItems.size());
    FText.clear();
}

bool TCheckedSelection::HasWord(const QString &name) const {
    if (FText.isEmpty())
        return false;
    // Only whole words match, and with letter case: "ab" is not found in "abc,d".
    for (QStringView word : QStringView(FText).split(QLatin1Char(',')))
        if (word == name)
            return true;
    return false;
}

// The limit means a lone name can be at most 254 characters, since 0 + 255 + 1 > 255 throws.
void TCheckedSelection::Append(const QString &name) {
    // The separator counts even for the first name.
    if (FText.size() + name.size() + 1 > MaxTextLength)
        throw std::runtime_error(TooManyItemsMessage);
    if (!FText.isEmpty())
        FText += QLatin1Char(',');
    FText += name;
}

bool TCheckedSelection::SetChecked(qsizetype i, bool checked) {
    const QString &name = FItems.at(i);
    if (checked) {
        if (FChecked.at(i))
            return false;
        // Append throws before the mark is set, so a refused name leaves both mark and text
        // unchanged.
        if (!HasWord(name))
            Append(name);
        FChecked[i] = true;
        return true;
    }
    if (!FChecked.at(i))
        return false;
    FChecked[i] = false;
    QStringList words = FText.split(QLatin1Char(','));
    // Only the first equal word is removed; if the name is no longer a word of the text (after
    // SetText), the text stays as it is.
    if (words.removeOne(name))
        FText = words.join(QLatin1Char(','));
    return true;
}

bool TCheckedSelection::CheckItem(qsizetype i) {
    const QString &name = FItems.at(i);
    // The mark itself is not consulted: a marked item whose name was edited out of the text is
    // appended again.
    if (HasWord(name))
        return false;
    Append(name);
    FChecked[i] = true;
    return true;
}

bool TCheckedSelection::SetText(const QString &text) {
    if (text == FText)
        return false;
    FText = text;
    return true;
}
