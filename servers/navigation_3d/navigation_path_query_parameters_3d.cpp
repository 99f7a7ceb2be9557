// The request of one 3D path query.

#include "servers/navigation_3d/navigation_path_query_parameters_3d.h"

#include "servers/navigation_common/navigation_common_binding.h"

void NavigationPathQueryParameters3D::_bind_methods() {
	navigation_bind_path_query_parameters<NavigationPathQueryParameters3D>(Variant::VECTOR3, PROPERTY_HINT_LAYERS_3D_NAVIGATION);
}
