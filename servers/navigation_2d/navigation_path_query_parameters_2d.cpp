// The request of one 2D path query.

#include "servers/navigation_2d/navigation_path_query_parameters_2d.h"

#include "servers/navigation_common/navigation_common_binding.h"

void NavigationPathQueryParameters2D::_bind_methods() {
	navigation_bind_path_query_parameters<NavigationPathQueryParameters2D>(Variant::VECTOR2, PROPERTY_HINT_LAYERS_2D_NAVIGATION);
}
