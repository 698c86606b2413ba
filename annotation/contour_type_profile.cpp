#include "annotation/contour_type_profile.h"

#include "platform/profile.h"

namespace {

const QString kSection = QStringLiteral("Contour");

} // namespace

QString ContourColorKey(int type)
{
    return QStringLiteral("SegmentContour%1Color").arg(type);
}

QString ContourWidthKey(int type)
{
    return QStringLiteral("SegmentContour%1Width").arg(type);
}

QString ContourNameKey(int type)
{
    return QStringLiteral("Contour%1Name").arg(type);
}

void ReadContourTypeProfile(CONTOURTYPESETTINGS& s)
{
    // A key the profile does not hold leaves the value the settings have (the page's own colours:
    // the start values of a new profile would draw the neutral contour white, unseen on the pane).
    const CONTOURTYPESETTINGS d = s;
    for (int t = 0; t < kContourTypeCount; ++t)
        s.SegmentContourColor[size_t(t)] =
            COLORREF(qv::Profile::GetInt(kSection, ContourColorKey(t), int(d.SegmentContourColor[size_t(t)])));
    s.ProsodicStructureColor =
        COLORREF(qv::Profile::GetInt(kSection, QStringLiteral("ProsodicStructureColor"), int(d.ProsodicStructureColor)));
    s.ProsodicStructureBlockColor = COLORREF(
        qv::Profile::GetInt(kSection, QStringLiteral("ProsodicStructureBlockColor"), int(d.ProsodicStructureBlockColor)));
    // A width is drawn as a pen width: a stored value outside 1..99 keeps the value there was.
    const auto width = [](const QString& key, int start) {
        const int w = qv::Profile::GetInt(kSection, key, start);
        return w >= 1 && w <= 99 ? w : start;
    };
    for (int t = 0; t < kContourTypeCount; ++t)
        s.SegmentContourWidth[size_t(t)] = width(ContourWidthKey(t), d.SegmentContourWidth[size_t(t)]);
    s.ProsodicStructureWidth = width(QStringLiteral("ProsodicStructureWidth"), d.ProsodicStructureWidth);
    // An empty stored name would leave a type without a label: the name there was stays then.
    for (int t = 0; t < kContourTypeCount; ++t) {
        const QString name = qv::Profile::GetString(kSection, ContourNameKey(t), d.ContourName[size_t(t)]).left(4);
        if (!name.isEmpty())
            s.ContourName[size_t(t)] = name;
    }
    // The prosodic structure's name (empty unless a data file named it).
    s.ContourName[size_t(kContourTypeCount)] =
        qv::Profile::GetString(kSection, QStringLiteral("ProsodicStructureName"), d.ContourName[size_t(kContourTypeCount)])
            .left(CONTOURTYPESETTINGS::kNameLength);
}
