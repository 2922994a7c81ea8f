#include "model/HelpTopic.h"

#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

class TestHelpTopic : public QObject {
    Q_OBJECT

private slots:
    void rawValuesAreCaseNames()
    {
        QStringList raw;
        for (HelpTopic t : helpTopic::allCases) {
            raw << rawValue(t);
            QCOMPARE(helpTopicFromRaw(rawValue(t)), t);
        }
        QCOMPARE(raw, (QStringList{u"netReturn"_s, u"vsBenchmark"_s, u"cagr"_s, u"volatility"_s, u"sharpe"_s,
                                   u"maxDrawdown"_s, u"rankings"_s, u"benchmark"_s, u"periods"_s, u"scenarios"_s,
                                   u"logScale"_s, u"lateStarters"_s, u"highlighting"_s, u"curatedLists"_s,
                                   u"multiPeriod"_s}));
        QVERIFY(!helpTopicFromRaw(u"Sharpe"));
        QVERIFY(!helpTopicFromRaw(u""));
    }
};

QTEST_GUILESS_MAIN(TestHelpTopic)
#include "tst_helptopic.moc"
