/*
 * Points whichever HomeFolder is installed now at the chosen folder.
 */
#include "Platform/Controls/Home.h"

namespace corvalen {

void setHome(std::filesystem::path folder) {
    InstalledState<HomeFolder>::current()->choose(std::move(folder));
}

}  // namespace corvalen
