// The answer of one 3D path query.

#include "servers/navigation_3d/navigation_path_query_result_3d.h"

#include "servers/navigation_common/navigation_common_binding.h"

void NavigationPathQueryResult3D::_bind_methods() {
	navigation_bind_path_query_result<NavigationPathQueryResult3D>(Variant::PACKED_VECTOR3_ARRAY);
}
