// MenuManager: the settings page's progress controls. The reset asks "Reset all progress?" first and
// runs only on confirm; the restore list offers the copies kept beside the save file and puts the
// chosen one back, then loads the garage again so every page shows the restored progress.
#include "garage/MenuManager.h"
#include "garage/SaveCopies.h"

#include "platform/Engine.h"
#include "platform/Log.h"

#include <algorithm>

namespace Korvane::Velotrix {

namespace {
constexpr size_t kRestoreEntries = 6; // the newest copies; older ones stay on disk

std::filesystem::path DataFolder() {
    const auto* engine = Platform::Engine::TryGet();
    return engine ? engine->DataDir() : std::filesystem::path();
}

void Show(const Platform::Ref<Platform::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
} // namespace

void MenuManager::AskReset() {
    UIManager* ui = currentUIManager.Get();
    if (ui && ui->menuUI.settingsMenu.resetQuestion)
        Show(ui->menuUI.settingsMenu.resetQuestion, true);
    else
        Platform::Log::Warning("Settings: the page has no reset question; the reset does not run");
}

void MenuManager::AnswerReset(bool confirmed) {
    UIManager* ui = currentUIManager.Get();
    if (ui) Show(ui->menuUI.settingsMenu.resetQuestion, false);
    if (!confirmed) return;
    ResetAllData();
    UpdateRestoreButton();
}

void MenuManager::UpdateRestoreButton() {
    UIManager* ui = currentUIManager.Get();
    if (!ui || !ui->menuUI.settingsMenu.restoreButton) return;
    const std::filesystem::path folder = DataFolder();
    const bool any = !folder.empty() && !SaveCopies::List(folder).empty();
    ui->menuUI.settingsMenu.restoreButton->gameObject().SetActive(any);
}

void MenuManager::OpenRestoreList() {
    UIManager* ui = currentUIManager.Get();
    if (!ui) return;
    SettingsMenu& page = ui->menuUI.settingsMenu;
    Platform::Button* entry = page.restoreEntry.Get();
    if (!page.restoreList || !entry) return;
    auto& engine = Platform::Engine::Get();
    // Entries of an earlier opening go; the template stays hidden.
    Platform::GameObject* parent = entry->gameObject().Parent();
    if (parent)
        for (Platform::Button* b : parent->GetComponentsInChildren<Platform::Button>(true))
            if (b != entry) engine.Destroy(&b->gameObject());
    entry->gameObject().SetActive(false);
    restoreList_.clear();
    std::vector<SaveCopies::Copy> copies = SaveCopies::List(DataFolder());
    if (copies.size() > kRestoreEntries) copies.resize(kRestoreEntries);
    for (const SaveCopies::Copy& copy : copies) {
        Platform::GameObject* made = engine.Instantiate(entry->gameObject(), parent);
        made->name = entry->gameObject().name + " " + std::to_string(restoreList_.size() + 1);
        made->SetActive(true);
        if (auto* text = made->GetComponentInChildren<Platform::Text>(true)) text->text = SaveCopies::Label(copy);
        const int index = static_cast<int>(restoreList_.size());
        if (auto* button = made->GetComponent<Platform::Button>())
            button->onClick.AddListener([this, index] { RestoreCopy(index); });
        restoreList_.push_back(copy.path);
    }
    page.restoreList->SetActive(true);
}

void MenuManager::CloseRestoreList() {
    UIManager* ui = currentUIManager.Get();
    if (ui) Show(ui->menuUI.settingsMenu.restoreList, false);
}

void MenuManager::RestoreCopy(int index) {
    if (index < 0 || index >= static_cast<int>(restoreList_.size())) return;
    const std::filesystem::path folder = DataFolder();
    // The copy is looked up again: the list may have been open while files changed.
    const std::vector<SaveCopies::Copy> copies = SaveCopies::List(folder);
    const auto found = std::find_if(copies.begin(), copies.end(),
                                    [&](const SaveCopies::Copy& c) { return c.path == restoreList_[size_t(index)]; });
    if (found == copies.end() || !SaveCopies::Restore(folder, *found)) {
        CloseRestoreList();
        return;
    }
    Platform::Engine::Get().LoadScene(0); // the garage again, from the restored file
}

} // namespace Korvane::Velotrix
