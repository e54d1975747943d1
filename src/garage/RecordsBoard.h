// RecordsBoard: the profile page's records: the player's totals, a table of personal bests (car,
// track, best time, trap speed, date) and "Clear records", which asks first. Reads and clears
// "records.json" (PersonalBests); the save file is never touched.
// Lives on the profile page's "Records" object; the garage's controller refreshes it when the profile
// opens and asks it where the focus ring starts and what Back does while its question is up.
#pragma once
#include "platform/GameObject.h"
#include "platform/Widgets.h"

#include <cstddef>

namespace Korvane::Velotrix {

class RecordsBoard final : public Platform::Component {
    VELOTRIX_COMPONENT(RecordsBoard)
public:
    Platform::Ref<Platform::Text> totals;
    Platform::Ref<Platform::GameObject> row; // hidden template of a table row (Car, Track, Time, Trap, Date)
    Platform::Ref<Platform::Text> empty;     // shown while there is no best
    Platform::Ref<Platform::Text> more;      // "... and N more" past the rows shown
    Platform::Ref<Platform::Button> clearButton;
    Platform::Ref<Platform::GameObject> question; // "Clear records?" over the page
    Platform::Ref<Platform::Button> confirm;
    Platform::Ref<Platform::Button> cancel;
    int32_t rowsShown = 6;

    void Fields(Platform::FieldVisitor& v) override;
    void Awake() override;

    // Reads the records file and fills the totals and the table.
    void Refresh();
    void AskClear();
    // Hides the question; on confirm clears the records (file written) and refreshes.
    void AnswerClear(bool confirmed);
    bool Asking() const { return question && question->ActiveInHierarchy(); }

private:
    size_t madeRows_ = 0;
};

} // namespace Korvane::Velotrix
