#pragma once

#include "widgets/ProductTexts.h"

#include <QString>

// The product's own texts, shown in the caption, on the About page and in the
// status bar.
inline const QString ProductFullName = QStringLiteral(QUORIN_PRODUCT_NAME);
inline const QString ProductCaption = QStringLiteral(QUORIN_PRODUCT_NAME);
inline const QString ProductShortURL = QStringLiteral("odbcadmin");
inline const QString ProductVersion = QStringLiteral(QUORIN_PRODUCT_VERSION);
inline const QString ProductCopyright = QStringLiteral(QUORIN_PRODUCT_COPYRIGHT);

// The maker, as the program's own settings are filed under it.
inline const QString MakerName = QStringLiteral("Quorin");

// The maker's web site; the product page is this host + "/" + ProductShortURL.
// (The support address is part of the main window's form.)
inline const QString MakerWebHost = QStringLiteral("www.quorin.example");
