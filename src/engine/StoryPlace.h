// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace orv::engine {

class Story;

// Where a story sits in its document, to tell the user where a word is.
struct StoryPlace
{
    enum class Kind { MainText, TextBox, Footnote, Endnote, Header, Footer };
    // Which pages a header or footer is shown on.
    enum class Pages { Usual, First, Even };

    Kind kind = Kind::MainText;
    Pages pages = Pages::Usual;
    // A text box's or note's number, from 1 in document order; a header's or footer's section.
    int number = 0;
    // Headers and footers of a format that attaches them to page styles: the style's name
    // (number is then unused).
    QString pageStyle;

    // "Footnote 3", "Header of section 2", "First-page footer of section 1", "Text box 2",
    // "Even-page header of page style Landscape"; "" for the main text.
    QString label() const;
};

// One story of a document with its place.
struct PlacedStory
{
    StoryPlace place;
    Story *story = nullptr;
};

} // namespace orv::engine
