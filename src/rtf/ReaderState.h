// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The formatting the RTF reader keeps per group, shared by the reader and its builders.

#include "rtf/core/RtfKeywords.h"

#include <QList>
#include <QTextOption>

#include <array>

namespace rtf {

struct CharState {
    std::array<int, size_t(TCharSlot::Count)> v = Defaults();
    int font = -1;
    int href = -1;  // index into the reader's strings
    int field = -1; // index into the reader's strings
    int &operator[](TCharSlot s) { return v[size_t(s)]; }
    int operator[](TCharSlot s) const { return v[size_t(s)]; }
    bool operator==(const CharState &) const = default;

    static std::array<int, size_t(TCharSlot::Count)> Defaults() {
        std::array<int, size_t(TCharSlot::Count)> d{};
        d[size_t(TCharSlot::Size)] = 24; // RTF's default size: 12 pt
        d[size_t(TCharSlot::Weight)] = 400;
        return d;
    }
};

struct ParaState {
    std::array<int, size_t(TParaSlot::Count)> v = Defaults();
    int pn = -1; // index of the \pn definition
    QList<QTextOption::Tab> tabs;
    int &operator[](TParaSlot s) { return v[size_t(s)]; }
    int operator[](TParaSlot s) const { return v[size_t(s)]; }
    // A length slot with Unset read as 0.
    int Twips(TParaSlot s) const { return v[size_t(s)] == Unset ? 0 : v[size_t(s)]; }
    bool HasIndent() const {
        return (*this)[TParaSlot::LeftIndent] != Unset || (*this)[TParaSlot::FirstIndent] != Unset;
    }

    static std::array<int, size_t(TParaSlot::Count)> Defaults() {
        std::array<int, size_t(TParaSlot::Count)> d{};
        d[size_t(TParaSlot::LeftIndent)] = Unset;
        d[size_t(TParaSlot::FirstIndent)] = Unset;
        d[size_t(TParaSlot::OutlineLevel)] = 9; // body text
        return d;
    }
};

// The formatting a group of the text carries, kept by the document reader
// beside the text core's own state of the group.
struct TFormatGroup {
    CharState chr;
    ParaState para;
};

} // namespace rtf
