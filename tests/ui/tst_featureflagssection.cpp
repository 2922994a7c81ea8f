/*
 * Builds a feature flags settings section from a three-row CSV and checks what it shows and how
 * its two switches and the flags object stay in step. Each row is a widget named by its key
 * holding a small status dot, and the dot's painted colour shows whether that feature is on under
 * the current switches. Every test writes its settings to its own ini file in a shared temporary
 * directory, so one test's stored switches never reach the other.
 */
#include "model/Palette.h"
#include "store/Defaults.h"
#include "store/FeatureFlags.h"
#include "ui/shell/FeatureFlagsSection.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// One row per access level; the beta row's description holds markup and the internal row's
// description is empty, both edge cases checked below.
const QString list = u"key,access,title,description\n"
                     "floatingWidget,free,Floating widgets,Panels above other windows\n"
                     "relatedTickers,beta,Related tickers,Suggests <b>related</b> tickers\n"
                     "chartExport,internal,Chart export,\n"_s;

QCheckBox *checkBox(QWidget &w, const QString &text)
{
    // Exact text match; returns null when no box has that text, and callers dereference it only
    // after checking or where the section must have it.
    for (auto *box : w.findChildren<QCheckBox *>())
        if (box->text() == text)
            return box;
    return nullptr;
}

// The colour at the centre of a row's status dot.
QColor dotColour(QWidget &section, const QString &key)
{
    // The row is found by its object name, which is the row's key.
    auto *line = section.findChild<QWidget *>(key);
    if (!line)
        return {};
    QWidget *dot = nullptr;
    // The dot is told apart from its siblings only by its 7 by 7 size; if more than one child
    // matches, the last one wins, and an invalid colour comes back when none does, which never
    // equals the positive colour.
    for (auto *child : line->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->size() == QSize(7, 7))
            dot = child;
    if (!dot)
        return {};
    const QImage image = section.grab().toImage();
    // Grabs the whole section rather than the dot so the colour is the one actually composited,
    // sampled at the dot's centre pixel.
    return image.pixelColor(dot->mapTo(&section, QPoint(3, 3)));
}

} // namespace

class TestFeatureFlagsSection : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void rendersRowsAndSwitches()
    {
        Defaults defaults(m_dir.filePath(u"section.ini"_s));
        // The second argument is true here and false in the release test, which flips whether the
        // beta switch takes effect on the rows.
        FeatureFlags flags(FeatureFlags::rowsFromText(list), true, defaults, {});
        FeatureFlagsSection section(flags);
        section.resize(420, section.sizeHint().height());

        QCheckBox *beta = checkBox(section, u"Beta features"_s);
        QCheckBox *internal = checkBox(section, u"Internal features"_s);
        QVERIFY(beta && internal);
        QVERIFY(!beta->isChecked() && !internal->isChecked());

        QStringList texts;
        for (auto *label : section.findChildren<QLabel *>())
            texts << label->text();
        for (const QString &expected : {u"Feature Flags"_s, u"Floating widgets"_s, u"Related tickers"_s,
                                        u"Chart export"_s, u"free"_s, u"beta"_s, u"internal"_s})
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        QVERIFY(texts.contains(u"From brookfolio-frontend/features/mac.csv. Only this dev app can turn on beta and "
                               "internal features; the shipped app never shows them."_s));

        // Descriptions are tooltips, shown as text even when they look like markup.
        QVERIFY(section.findChild<QWidget *>(u"relatedTickers"_s)->toolTip().contains(u"&lt;b&gt;related"_s));
        QVERIFY(section.findChild<QWidget *>(u"chartExport"_s)->toolTip().isEmpty());

        QCOMPARE(dotColour(section, u"floatingWidget"_s), Palette::positive());
        QVERIFY(dotColour(section, u"relatedTickers"_s) != Palette::positive());

        // Clicking must both switch beta on in the flags and store it under the beta key in the
        // defaults file, and it turns only the beta row's dot positive, leaving the internal row
        // off.
        beta->click();
        QVERIFY(flags.betaEnabled());
        QVERIFY(defaults.boolValue(u"featureFlags.beta"_s));
        QCOMPARE(dotColour(section, u"relatedTickers"_s), Palette::positive());
        QVERIFY(dotColour(section, u"chartExport"_s) != Palette::positive());

        // A switch changed elsewhere shows here too.
        flags.setInternalEnabled(true);
        // The checkbox and dot follow the flags object, not only the user's clicks.
        QVERIFY(internal->isChecked());
        QCOMPARE(dotColour(section, u"chartExport"_s), Palette::positive());

        const QImage image = section.grab().toImage();
        QVERIFY(image.width() >= 300 && image.height() >= 120);
        const QString path = QDir::temp().filePath(u"kv-featureflags.png"_s);
        QVERIFY(image.save(path));
        qInfo("rendered %s", qPrintable(path));
    }

    void releaseBuildKeepsBetaOff()
    {
        Defaults defaults(m_dir.filePath(u"release.ini"_s));
        FeatureFlags flags(FeatureFlags::rowsFromText(list), false, defaults, {});
        FeatureFlagsSection section(flags);
        section.resize(420, section.sizeHint().height());
        // With the second argument false, the flag itself still switches on, yet the beta row's
        // dot must not turn positive.
        checkBox(section, u"Beta features"_s)->click();
        QVERIFY(flags.betaEnabled());
        QVERIFY(dotColour(section, u"relatedTickers"_s) != Palette::positive());
    }
};

QTEST_MAIN(TestFeatureFlagsSection)
#include "tst_featureflagssection.moc"
