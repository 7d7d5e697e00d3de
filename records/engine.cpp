#include "records/engine.h"

#include "records/text/jet_dialect.h"

namespace records {

QString Engine::windowOfTranslated(const QString &translatedSql, int first, int count, bool rangeApart,
                                   bool latestHandOvers)
{
    constexpr int kWindowByIdentity = 5000;
    const QString window = windowClause(first, count);
    QString twoSteps;
    if (count <= kWindowByIdentity) {
        twoSteps = JetDialect::windowByRowIdentity(translatedSql, window, rangeApart);
        if (twoSteps.isEmpty() && latestHandOvers)
            twoSteps = JetDialect::windowOfLatestHandOvers(translatedSql, window);
    }
    return twoSteps.isEmpty() ? translatedSql + window : twoSteps;
}

} // namespace records
