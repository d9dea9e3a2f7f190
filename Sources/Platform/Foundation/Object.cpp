/*
 * The root object has no action methods, so respondsToSelector answers false.
 */
#include "Platform/Foundation/Object.h"

namespace corvalen {

ActionMethod NSObject::actionMethod(std::string_view) { return {}; }

}  // namespace corvalen
