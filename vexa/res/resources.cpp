// The program's resource set.
#include "platform/ui/resource.h"
#include "res/resource_ids.h"
#include "res/tables.h"

namespace vexa::res {

// The function-local statics are built once, on the first call, so every caller gets the same set.
const ui::ResourceSet& Resources() {
    static const ui::DialogTemplate* const dialogs[] = {&kFormTemplate,           &kAboutTemplate,
                                                         &kOpenFilesTemplate,      &kSelectDirTemplate,
                                                         &kChannelDetailsTemplate, &kViewOutputTemplate,
                                                         &kViewFilesTemplate};
    static const ui::MenuTemplate* const menus[] = {&kMainMenu};
    static const ui::ToolbarTemplate* const toolbars[] = {&kMainToolbar};
    static const ui::AccelTable* const accelerators[] = {&kMainAccelerators};
    // The set refers to the static arrays above, which live as long as it does.
    static const ui::ResourceSet set{dialogs, menus, toolbars, kStringTable, accelerators, kImages};
    return set;
}

}  // namespace vexa::res
