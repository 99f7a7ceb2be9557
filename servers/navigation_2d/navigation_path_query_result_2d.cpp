// The answer of one 2D path query.

#include "servers/navigation_2d/navigation_path_query_result_2d.h"

#include "servers/navigation_common/navigation_common_binding.h"

void NavigationPathQueryResult2D::_bind_methods() {
	navigation_bind_path_query_result<NavigationPathQueryResult2D>(Variant::PACKED_VECTOR2_ARRAY);
}
