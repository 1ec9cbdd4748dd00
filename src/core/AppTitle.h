// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace orv::core {

// The product name shown as the main window's caption.
inline constexpr char16_t ProductName[] = u"Orvanite";

// The application title: the default title of every message box that names none.
QString AppTitle();
void SetAppTitleText(const QString &title);

// Derives a title from a product name: cut before the last space, repeated while longer than 40
// characters. A name without any space is its own title.
QString TitleFromProductName(const QString &productName);

// Sets the application title from the product name.
void SetAppTitle();

} // namespace orv::core
