/*
 * Edits a template's bands in place, naming objects by ObjectRef (band index, place in the band)
 * as they stand before the edit. moveObjects sets the new geometry, takes band-changing objects
 * out through removeObjects and appends them to their new bands. duplicate copies through
 * objectsOf and appends through addCopies. Each edit that returns refs gives where the objects lie
 * afterwards.
 */
#include "DesignerEdits.h"

#include <algorithm>

namespace DesignerEdits {

namespace {

ReportObject& objectAt(ReportTemplate& report, const ObjectRef& ref) {
    return report.bands[size_t(ref.band)].objects[size_t(ref.object)];
}

} // namespace

std::vector<ObjectRef> moveObjects(ReportTemplate& report, const std::vector<ObjectMove>& moves) {
    std::vector<ObjectRef> leaving;
    std::vector<ReportObject> arriving;
    for (const ObjectMove& m : moves) {
        ReportObject& object = objectAt(report, m.from);
        object.geometry = m.geometry;
        if (m.band != m.from.band) {
            leaving.push_back(m.from);
            // The object is copied with its new geometry before removal, because references into
            // the bands are not valid after removeObjects.
            arriving.push_back(object);
        }
    }
    removeObjects(report, leaving);
    std::vector<ObjectRef> now;
    size_t arrived = 0;
    for (const ObjectMove& m : moves) {
        if (m.band == m.from.band) {
            // Objects before it in its band may have left.
            const auto gone =
                std::count_if(leaving.begin(), leaving.end(), [&](const ObjectRef& r) {
                    return r.band == m.from.band && r.object < m.from.object;
                });
            // Example: band 0 holds a, b, c; a moves to band 1 and c stays, so one leaving object
            // lies before c and c is now {0, 1}.
            now.push_back({m.band, m.from.object - int(gone)});
            continue;
        }
        std::vector<ReportObject>& objects = report.bands[size_t(m.band)].objects;
        objects.push_back(arriving[arrived++]);
        now.push_back({m.band, int(objects.size()) - 1});
    }
    return now;
}

void removeObjects(ReportTemplate& report, std::vector<ObjectRef> objects) {
    // From the last, so that the places of the others hold.
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    for (auto ref = objects.rbegin(); ref != objects.rend(); ++ref) {
        std::vector<ReportObject>& band = report.bands[size_t(ref->band)].objects;
        band.erase(band.begin() + ref->object);
    }
}

std::vector<ReportObject> objectsOf(const ReportTemplate& report,
                                    const std::vector<ObjectRef>& objects) {
    std::vector<ReportObject> copies;
    for (const ObjectRef& ref : objects)
        copies.push_back(report.bands[size_t(ref.band)].objects[size_t(ref.object)]);
    return copies;
}

std::vector<ObjectRef> addCopies(ReportTemplate& report, int band,
                                 const std::vector<ReportObject>& objects) {
    std::vector<ReportObject>& target = report.bands[size_t(band)].objects;
    // One object equal to an object already in the band is enough to shift every copy, so the
    // copies keep their layout relative to each other.
    const bool covers = std::any_of(objects.begin(), objects.end(), [&](const ReportObject& o) {
        return std::find(target.begin(), target.end(), o) != target.end();
    });
    std::vector<ObjectRef> added;
    for (ReportObject copy : objects) {
        if (covers)
            copy.geometry.translate(kCopyOffset, kCopyOffset);
        target.push_back(copy);
        added.push_back({band, int(target.size()) - 1});
    }
    return added;
}

std::vector<ObjectRef> duplicate(ReportTemplate& report, const std::vector<ObjectRef>& objects) {
    // Copies are taken before any is added, since appending to a band may reallocate its vector;
    // adding them one by one checks each copy only against its own band.
    const std::vector<ReportObject> copies = objectsOf(report, objects);
    std::vector<ObjectRef> added;
    for (size_t i = 0; i < copies.size(); ++i) {
        const std::vector<ObjectRef> one = addCopies(report, objects[i].band, {copies[i]});
        added.insert(added.end(), one.begin(), one.end());
    }
    return added;
}

} // namespace DesignerEdits
