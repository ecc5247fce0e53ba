/*
 * Clears Assigned at start, whatever value the registered field held before.
 */
#include "tasks/pipeline/ponit.hpp"

#include "platform/core/type_info.hpp"

void Ponit::on_start() { Assigned = false; }

GW_COMPONENT(Ponit, [](gw::TypeBuilder<Ponit>& t) { t.field("Assigned", &Ponit::Assigned); });
