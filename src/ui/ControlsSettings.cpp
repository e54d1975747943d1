/*
 * Runs the page that rebinds actions to keys, with one row per action. Bind builds the rows and
 * must come first, since the other methods work through page_. Choose records the awaited slot and
 * captures input, TakeKey accepts or passes over each key, and Assign either binds it or, when
 * another action holds it, parks the request in swap_ until AnswerSwap. Changes go to the engine's
 * live bindings first, then through Save, which writes them out and redraws the slots.
 */
#include "ui/ControlsSettings.h"

#include "data/GameActions.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"

#include <algorithm>

namespace Korvane::Velotrix {

using Platform::Action;
using Platform::Bindings;
using Platform::Engine;

namespace {

constexpr const char* kEmptySlot = "\u2014"; // an em dash
constexpr const char* kChooseHint = "Choose a slot, then press the new key or pad button.";

std::string Label(int action) {
    const int count = static_cast<int>(std::size(GameActionList::kEntries));
    if (action < 0 || action >= count) return Platform::ActionName(Action(action));
    // The entries are indexed by action number, so their order must match the actions; a number
    // outside the list gets the platform's name instead.
    return std::string(GameActionList::kEntries[static_cast<size_t>(action)].label);
}

// Slots below kKeySlots belong to the keyboard and the rest to the pad.
bool PadSlot(int slot) { return slot >= ControlsSettings::kKeySlots; }

// The keys of one kind (keyboard, or pad) of a list, in order.
std::vector<std::string> OfKind(const std::vector<std::string>& keys, bool pad) {
    std::vector<std::string> out;
    for (const std::string& k : keys)
        if (Bindings::IsPadKey(k) == pad) out.push_back(k);
    return out;
}

std::vector<std::string> Joined(std::vector<std::string> keyboard, const std::vector<std::string>& pad) {
    // Keyboard keys lead in a rebuilt list, but a slot depends only on the order within its own
    // kind.
    keyboard.insert(keyboard.end(), pad.begin(), pad.end());
    return keyboard;
}

Platform::Text* TextOf(const Platform::Ref<Platform::Button>& b) {
    return b ? b->gameObject().GetComponentInChildren<Platform::Text>(true) : nullptr;
}

} // namespace

std::string ControlsSettings::SlotKey(const std::vector<std::string>& keys, int slot) {
    const std::vector<std::string> kind = OfKind(keys, PadSlot(slot));
    // The remainder turns a slot into a place within its kind: if kKeySlots is 2, slot 3 is the
    // second pad key. A kind with too few keys yields an empty string.
    const size_t at = static_cast<size_t>(slot % kKeySlots);
    return at < kind.size() ? kind[at] : std::string();
}

// Returns a new list and leaves the bindings alone. With keyboard keys J and K, putting K in slot
// 0 gives K, J, while putting L there gives L, K.
std::vector<std::string> ControlsSettings::WithKeyAt(const std::vector<std::string>& keys, int slot,
                                                     const std::string& key) {
    const bool pad = PadSlot(slot);
    std::vector<std::string> kind = OfKind(keys, pad);
    const size_t at = static_cast<size_t>(slot % kKeySlots);
    const auto had = std::find(kind.begin(), kind.end(), key);
    if (had != kind.end()) {
        // The action has it already: the two slots change places.
        if (at < kind.size()) std::iter_swap(had, kind.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (at < kind.size()) {
        kind[at] = key;
    } else {
        // A slot past the end appends, so a kind has no gaps: choosing slot 1 while the kind is
        // empty fills slot 0.
        kind.push_back(key);
    }
    // Keys of the other kind are carried over in order, so binding a pad button does not disturb
    // the keyboard.
    return pad ? Joined(OfKind(keys, false), kind) : Joined(kind, OfKind(keys, true));
}

void ControlsSettings::Show(const Platform::Ref<Platform::GameObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}

void ControlsSettings::Bind(ControlsPage& page) {
    // The page is kept by address and must outlive this object's use of it.
    page_ = &page;
    rows_.clear();
    Engine& engine = Engine::Get();
    if (Platform::GameObject* row = page.rowTemplate.Get()) {
        row->SetActive(false);
        const int count = Platform::ActionTable::Get().Count();
        for (int a = 0; a < count; ++a) {
            Platform::GameObject* made = engine.Instantiate(*row, row->Parent());
            made->name = Platform::ActionName(Action(a)); // scripts choose "Rows/Gas/Key 1"
            // The template was just made inactive, so each copy is switched on explicitly.
            made->SetActive(true);
            if (Platform::GameObject* name = made->Find("Action"))
                if (auto* text = name->GetComponent<Platform::Text>()) text->text = Label(a);
            Row r;
            r.object = made;
            for (int s = 0; s < kSlots; ++s) {
                Platform::GameObject* slot = made->Find(kSlotNames[s]);
                r.slots[s] = slot ? slot->GetComponent<Platform::Button>() : nullptr;
                // The action and slot are captured by value, so each button keeps its own pair
                // after the loops move on.
                if (r.slots[s]) r.slots[s]->onClick.AddListener([this, a, s] { Choose(Action(a), s); });
            }
            // Rows are pushed in action order, which lets Choose and Refresh use the action number
            // as the index.
            rows_.push_back(r);
        }
    }
    auto onClick = [](const Platform::Ref<Platform::Button>& b, std::function<void()> f) {
        if (b) b->onClick.AddListener(std::move(f));
    };
    onClick(page.openButton, [this] { Open(); });
    onClick(page.backButton, [this] { Close(); });
    onClick(page.defaultsButton, [this] { RestoreDefaults(); });
    onClick(page.promptCancel, [this] { CancelChoice(); });
    onClick(page.swapConfirm, [this] { AnswerSwap(true); });
    onClick(page.swapCancel, [this] { AnswerSwap(false); });
    Show(page.mainObject, false);
}

bool ControlsSettings::IsOpen() const { return page_ && page_->mainObject && page_->mainObject->ActiveInHierarchy(); }

void ControlsSettings::Open() {
    if (!page_) return;
    Engine& engine = Engine::Get();
    const std::filesystem::path file = engine.BindingsFile();
    // Each opening reads the file again, so edits made to it while the game runs are picked up;
    // without a file the live bindings stand.
    if (!file.empty() && Platform::FileSystem::Exists(file)) {
        std::string error;
        if (auto text = Platform::FileSystem::ReadWholeFile(file, &error))
            engine.input().bindings.LoadJson(*text, file.string());
        else
            Platform::Log::Warning(file.string() + ": cannot be read: " + error);
    }
    CancelChoice();
    // With no last slot, DefaultFocus falls through to the first row.
    lastSlot_.Reset();
    Show(page_->swapQuestion, false);
    Show(page_->mainObject, true);
    Say(kChooseHint);
    Refresh();
}

void ControlsSettings::Close() {
    if (!page_) return;
    CancelChoice();
    Show(page_->swapQuestion, false);
    Show(page_->mainObject, false);
}

// Returns whether the press was used. An open swap question takes it first, as a refusal, so
// closing the page from there needs a second press.
bool ControlsSettings::Back() {
    if (!IsOpen()) return false;
    if (page_->swapQuestion && page_->swapQuestion->ActiveSelf())
        AnswerSwap(false);
    else
        Close();
    return true;
}

// Tries the swap question's cancel button, then the last chosen slot, then the first row's first
// slot, then the back button, and gives null if none is there.
Platform::GameObject* ControlsSettings::DefaultFocus() const {
    if (!page_) return nullptr;
    auto shown = [](const Platform::Ref<Platform::GameObject>& o) { return o && o->ActiveInHierarchy(); };
    if (shown(page_->swapQuestion) && page_->swapCancel) return &page_->swapCancel->gameObject();
    // While a key is awaited the ring stays on the slot it goes to (Return would be that key).
    if (lastSlot_ && lastSlot_->ActiveInHierarchy()) return lastSlot_.Get();
    if (!rows_.empty() && rows_.front().slots[0]) return &rows_.front().slots[0]->gameObject();
    return page_->backButton ? &page_->backButton->gameObject() : nullptr;
}

void ControlsSettings::Choose(Action action, int slot) {
    if (!page_ || slot < 0 || slot >= kSlots) return;
    waitAction_ = static_cast<int>(action);
    waitSlot_ = slot;
    const size_t row = static_cast<size_t>(action);
    if (row < rows_.size() && rows_[row].slots[slot]) lastSlot_ = &rows_[row].slots[slot]->gameObject();
    if (page_->promptText)
        page_->promptText->text =
            std::string(PadSlot(slot) ? "Press a pad button for " : "Press a key for ") + Label(waitAction_);
    Show(page_->prompt, true);
    // TakeKey's result tells the capture whether the key was used; false leaves the prompt
    // waiting.
    Engine::Get().input().CaptureKeys([this](const std::string& key) { return TakeKey(key); });
}

void ControlsSettings::CancelChoice() {
    // waitAction_ is -1 when no slot is awaited, so only a capture begun by Choose is cancelled.
    // TryGet allows for the engine being gone.
    if (Engine* engine = Engine::TryGet(); engine && waitAction_ >= 0) engine->input().CancelCapture();
    waitAction_ = waitSlot_ = -1;
    if (page_) Show(page_->prompt, false);
}

// Escape and the pad's Back cancel; a key where a pad button is awaited (or the other way round) is
// passed over, so the prompt stays until a fitting one comes.
bool ControlsSettings::TakeKey(const std::string& key) {
    if (waitAction_ < 0 || !page_) return true;
    if (key == "Escape" || key == "Pad Back") {
        CancelChoice();
        Say(kChooseHint);
        return true;
    }
    if (!Bindings::IsKnownKey(key) || Bindings::IsPadKey(key) != PadSlot(waitSlot_)) return false;
    // Copied out because the wait is cleared before Assign runs.
    const int action = waitAction_, slot = waitSlot_;
    waitAction_ = waitSlot_ = -1;
    Show(page_->prompt, false);
    Assign(Action(action), slot, key);
    return true;
}

void ControlsSettings::Assign(Action action, int slot, const std::string& key) {
    Bindings& bindings = Engine::Get().input().bindings;
    Action other;
    // A key held by a different action is not taken at once; one held by this same action goes on
    // to WithKeyAt, which reorders its slots.
    if (bindings.Lookup(key, &other) && other != action) {
        const std::vector<std::string> otherKeys = OfKind(bindings.KeysOf(other), PadSlot(slot));
        swap_ = {key, static_cast<int>(action), slot, static_cast<int>(other),
                 static_cast<int>(std::find(otherKeys.begin(), otherKeys.end(), key) - otherKeys.begin())};
        // An empty old key means the chosen slot is free, so the question offers a move, not a
        // swap.
        const std::string old = SlotKey(bindings.KeysOf(action), slot);
        if (page_->swapText)
            page_->swapText->text =
                Platform::KeyLabel(key) + " is bound to " + Label(swap_.other) + ".\n" +
                (old.empty() ? "Move it to " + Label(swap_.action) + "? " + Label(swap_.other) + " loses it."
                             : "Swap? " + Label(swap_.action) + " gets " + Platform::KeyLabel(key) + ", " +
                                   Label(swap_.other) + " gets " + Platform::KeyLabel(old) + ".");
        Show(page_->swapQuestion, true);
        // No binding has changed yet; swap_ holds the request until the question is answered.
        return;
    }
    bindings.SetKeys(action, WithKeyAt(bindings.KeysOf(action), slot, key));
    Save(Label(static_cast<int>(action)) + ": " + Platform::KeyLabel(key));
}

void ControlsSettings::AnswerSwap(bool swap) {
    if (!page_) return;
    Show(page_->swapQuestion, false);
    // The request is copied and swap_ reset before anything else, so a refused swap does not
    // linger.
    const Swap s = swap_;
    swap_ = {};
    if (!swap || s.action < 0) {
        Say(kChooseHint);
        return;
    }
    Bindings& bindings = Engine::Get().input().bindings;
    // The old key and both new lists are worked out before either SetKeys call, because they
    // depend on the bindings as they stand.
    const std::string old = SlotKey(bindings.KeysOf(Action(s.action)), s.slot);
    const std::vector<std::string> mine = WithKeyAt(bindings.KeysOf(Action(s.action)), s.slot, s.key);
    std::vector<std::string> theirs = bindings.KeysOf(Action(s.other));
    // If this action holds J and the other holds K, taking K leaves the other with J in the same
    // place. When the slot was free, old is empty and the blank is erased below, so the other
    // action loses the key.
    for (std::string& k : theirs)
        if (k == s.key) k = old;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), std::string()), theirs.end());
    bindings.SetKeys(Action(s.other), theirs);
    bindings.SetKeys(Action(s.action), mine);
    Save(Label(s.action) + ": " + Platform::KeyLabel(s.key) + ", " + Label(s.other) + ": " +
         (old.empty() ? std::string(kEmptySlot) : Platform::KeyLabel(old)));
}

void ControlsSettings::RestoreDefaults() {
    CancelChoice();
    // Replaces the whole live set with a default-built one, so changes to every action are
    // dropped, not just those on one row.
    Engine::Get().input().bindings = Bindings();
    Save("Every action has its default keys again.");
}

// The live bindings are already changed when this runs, so a failed write alters only the message,
// and the slots are redrawn either way.
void ControlsSettings::Save(const std::string& done) {
    const Platform::FileResult r = Engine::Get().SaveBindings();
    Say(r.ok ? done : "Not saved (" + r.error + "); the keys apply until the game ends.");
    Refresh();
}

void ControlsSettings::Say(const std::string& text) {
    if (page_ && page_->status) page_->status->text = text;
}

void ControlsSettings::Refresh() {
    const Bindings& bindings = Engine::Get().input().bindings;
    for (size_t a = 0; a < rows_.size(); ++a) {
        // The row index serves as the action number, as Bind laid the rows out.
        const std::vector<std::string> keys = bindings.KeysOf(Action(static_cast<int>(a)));
        for (int s = 0; s < kSlots; ++s) {
            Platform::Text* text = TextOf(rows_[a].slots[s]);
            if (!text) continue;
            const std::string key = SlotKey(keys, s);
            text->text = key.empty() ? kEmptySlot : Platform::KeyLabel(key);
        }
    }
}

} // namespace Korvane::Velotrix
