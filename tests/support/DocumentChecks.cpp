// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentChecks.h"

#include "rtf/Rtf.h"
#include "rtf/RtfCompare.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

// Writes doc as RTF, reads that RTF into a fresh document and compares the two. Any difference
// text fails the test and becomes its message.
void CheckRoundTrip(const QTextDocument *doc) {
    QTextDocument again;
    rtf::ReadRtf(rtf::WriteRtf(doc), &again);
    const QString diff = rtf::DocumentDifference(doc, &again);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

QList<QTextImageFormat> Images(const QTextDocument *doc) {
    QList<QTextImageFormat> images;
    // Walks each block, then each of its fragments. An image occupies its own fragment, so each
    // picture is counted once, in text order.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.append(it.fragment().charFormat().toImageFormat());
    return images;
}
