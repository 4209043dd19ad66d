#pragma once

// The state the RTF reader keeps per group, shared by the reader and its builders.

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

// What closing a group has to finish.
enum class Role : uint8_t {
    None,
    FontTable,
    FontEntry,
    Field,
    Pict,
    Object,
    Pn,
    PnTextAfter,
    PnTextBefore,
    List,
    ListLevel,
    LevelText,
    ListOverride,
};

struct Group {
    CharState chr;
    ParaState para;
    TDest dest = TDest::Content;
    Role role = Role::None;
    bool ignorable = false;
    // Inside \*\nesttableprops: its \trowd and \cellx are not the outer row's.
    bool nestProps = false;
    int uc = 1;
    int cp = 1252;
};

} // namespace rtf
