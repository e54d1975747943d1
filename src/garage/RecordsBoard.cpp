// RecordsBoard: the records table, the totals and the clearing of the records.
#include "garage/RecordsBoard.h"

#include "data/PersonalBests.h"
#include "data/SpeedUnits.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>

namespace Korvane::Velotrix {

using Platform::Field;

namespace {
// A missing child, or one without a Text, is passed over, so a row template may leave out a
// column.
void SetChild(Platform::GameObject& row, const char* name, const std::string& text) {
    Platform::GameObject* o = row.Find(name);
    if (Platform::Text* label = o ? o->GetComponent<Platform::Text>() : nullptr) label->text = text;
}

std::string Seconds(float t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(t));
    return text;
}
} // namespace

void RecordsBoard::Fields(Platform::FieldVisitor& v) {
    Field(v, "totals", totals);
    Field(v, "row", row);
    Field(v, "empty", empty);
    Field(v, "more", more);
    Field(v, "clearButton", clearButton);
    Field(v, "question", question);
    Field(v, "confirm", confirm);
    Field(v, "cancel", cancel);
    Field(v, "rowsShown", rowsShown);
}

void RecordsBoard::Awake() {
    // The listeners hold a Ref and look the board up at each click, so a click that finds no board
    // does nothing.
    const Platform::Ref<RecordsBoard> self(this);
    auto bind = [&](const Platform::Ref<Platform::Button>& button, auto action) {
        if (button)
            button->onClick.AddListener([self, action] {
                if (RecordsBoard* b = self.Get()) action(*b);
            });
    };
    bind(clearButton, [](RecordsBoard& b) { b.AskClear(); });
    bind(confirm, [](RecordsBoard& b) { b.AnswerClear(true); });
    bind(cancel, [](RecordsBoard& b) { b.AnswerClear(false); });
    if (question) question->SetActive(false);
    if (row) row->SetActive(false);
}

void RecordsBoard::Refresh() {
    auto& engine = Platform::Engine::Get();
    const PersonalBests records = PersonalBests::Load(engine.DataDir());
    const RecordTotals& t = records.Totals();
    if (totals)
        totals->text = "Races " + std::to_string(t.races) + "  |  Wins " + std::to_string(t.wins) +
                       "  |  Perfect starts " + std::to_string(t.perfectStarts) + "  |  Perfect shifts " +
                       std::to_string(t.perfectShifts) + "  |  Money won $" + std::to_string(t.moneyWon);
    // Without a template the work ends here: the totals are already set, but the table, the two
    // notes and the clear button keep their state.
    if (!row) return;
    Platform::GameObject* parent = row->Parent();
    // Rows of an earlier opening go; the template stays hidden.
    for (size_t i = 1; i <= madeRows_; ++i)
        if (Platform::GameObject* old = parent ? parent->Find("Row " + std::to_string(i)) : nullptr) {
            // The new rows below take the same names, so an old row gives up its name first and a
            // lookup of "Row 1" cannot return it.
            old->name += " (gone)";
            engine.Destroy(old);
        }
    madeRows_ = 0;
    const bool mph = SpeedUnits::Mph();
    const auto* rect = row->GetComponent<Platform::RectTransform>();
    // The template's height is the step between rows; 24 is used when it has no RectTransform.
    const float height = rect ? rect->sizeDelta.y : 24.0f;
    const auto& bests = records.Bests();
    for (const PersonalBest& best : bests) {
        // A negative rowsShown counts as 0; cast straight to size_t it would become a huge limit.
        if (madeRows_ >= static_cast<size_t>(std::max(0, rowsShown))) break;
        Platform::GameObject* made = engine.Instantiate(*row, parent);
        made->name = "Row " + std::to_string(++madeRows_);
        made->SetActive(true);
        // madeRows_ already counts this row, so the first keeps the template's place; with a
        // height of 24 the third is moved by 48.
        if (auto* r = made->GetComponent<Platform::RectTransform>())
            r->anchoredPosition.y += height * static_cast<float>(madeRows_ - 1);
        SetChild(*made, "Car", best.carName.empty() ? best.car : best.carName);
        SetChild(*made, "Track", best.track);
        SetChild(*made, "Time", Seconds(best.time));
        // A trap speed of 0 or less is shown as a dash.
        SetChild(*made, "Trap", best.trap > 0.0f ? SpeedUnits::Tenths(best.trap, mph) : "-");
        SetChild(*made, "Date", best.date);
    }
    if (empty) empty->gameObject().SetActive(bests.empty());
    if (more) {
        // The loop makes at most one row per best, so this cannot wrap below zero. With 9 bests
        // and 6 rows it gives 3.
        const size_t hidden = bests.size() - madeRows_;
        more->gameObject().SetActive(hidden > 0);
        more->text = "... and " + std::to_string(hidden) + " more";
    }
    // Totals can exist without a best, so a single counted race is enough to keep the button
    // usable.
    if (clearButton) clearButton->interactable = !bests.empty() || t.races > 0;
}

void RecordsBoard::AskClear() {
    if (question) question->SetActive(true);
}

void RecordsBoard::AnswerClear(bool confirmed) {
    if (question) question->SetActive(false);
    if (!confirmed) return;
    PersonalBests records = PersonalBests::Load(Platform::Engine::Get().DataDir());
    records.Clear();
    if (records.Save()) Platform::Log::Line("The personal bests and totals have been cleared.");
    // Runs whether or not the save worked. Refresh loads the records again, so the page shows what
    // is stored and not what was cleared in memory.
    Refresh();
}

} // namespace Korvane::Velotrix
