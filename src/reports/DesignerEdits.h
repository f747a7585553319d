#pragma once

#include "reportengine/ReportTemplate.h"

#include <QRectF>
#include <vector>

// An object of a template: its band and its place among the band's objects.
struct ObjectRef {
    int band = -1;
    int object = -1;
    auto operator<=>(const ObjectRef&) const = default;
};

// An object dragged in the designer: where it lands, in which band.
struct ObjectMove {
    ObjectRef from;
    int band;
    QRectF geometry; // relative to the band it lands in
};

// The designer's edits of several objects at once, on the template itself.
namespace DesignerEdits {

constexpr double kCopyOffset = 2; // mm: a copy laid over its original moves aside by this

// Moves the objects; an object that changes band goes to the end of its new band. Returns
// where each moved object is now, in the order of the moves.
std::vector<ObjectRef> moveObjects(ReportTemplate& report, const std::vector<ObjectMove>& moves);
void removeObjects(ReportTemplate& report, std::vector<ObjectRef> objects);
std::vector<ReportObject> objectsOf(const ReportTemplate& report,
                                    const std::vector<ObjectRef>& objects);
// Adds copies of objects at the end of a band, each moved aside when it would lie exactly on
// an object already there; returns where they are.
std::vector<ObjectRef> addCopies(ReportTemplate& report, int band,
                                 const std::vector<ReportObject>& objects);
// Copies of the objects beside them, in their own bands.
std::vector<ObjectRef> duplicate(ReportTemplate& report, const std::vector<ObjectRef>& objects);

} // namespace DesignerEdits
