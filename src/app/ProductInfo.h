#pragma once

#include <QString>

// The product's own texts, shown in the caption, on the About page and in the
// status bar.
inline const QString ProductFullName = QStringLiteral("Quorin ODBC Administrator");
inline const QString ProductCaption = QStringLiteral("Quorin ODBC Administrator");
inline const QString ProductShortURL = QStringLiteral("odbcadmin");
inline const QString ProductVersion = QStringLiteral("1.0.0");
inline const QString ProductCopyright =
    QStringLiteral("Copyright (c) 2026 Quorin. All rights reserved.");

// The maker's web site; the product page is this host + "/" + ProductShortURL.
// (The support address is part of the main window's form.)
inline const QString MakerWebHost = QStringLiteral("www.quorin.example");
