#include "main/main.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/resource_uid.h"
#include "main/splash.gen.h"
#include "servers/rendering/rendering_server.h"

// The boot splash: the project's picture, a transparent pixel when the
// picture is switched off, or the built-in picture drawn at its own size.

void Main::setup_boot_logo() {
	RenderingServer *rendering = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rendering);

	const bool show_logo = GLOBAL_DEF_BASIC("application/boot_splash/show_image", true);
	const int stretch_mode = GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "application/boot_splash/stretch_mode", PROPERTY_HINT_ENUM, "Disabled,Keep,Keep Width,Keep Height,Cover,Ignore"), 1);
	const bool use_filter = GLOBAL_DEF_BASIC("application/boot_splash/use_filter", true);
	String logo_path = GLOBAL_DEF_BASIC(PropertyInfo(Variant::STRING, "application/boot_splash/image", PROPERTY_HINT_FILE, "*.png"), String());

	if (logo_path.begins_with("uid://")) {
		ResourceUID *uids = ResourceUID::get_singleton();
		const ResourceUID::ID id = uids ? uids->text_to_id(logo_path) : ResourceUID::INVALID_ID;
		if (uids && uids->has_id(id)) {
			logo_path = uids->get_id_path(id).strip_edges();
		} else {
			logo_path = String();
		}
	}

	Ref<Image> boot_logo;
	if (show_logo) {
		if (!logo_path.is_empty()) {
			boot_logo.instantiate();
			const Error load_err = ImageLoader::load_image(logo_path, boot_logo);
			if (load_err != OK) {
				const String hint = logo_path.ends_with(".png") ? String() : String("The only supported format is PNG.");
				ERR_PRINT("Non-existing or invalid boot splash at '" + logo_path + "'. " + hint + " Loading default splash.");
				boot_logo.unref();
			}
		}
	} else {
		boot_logo = Image::create_empty(1, 1, false, Image::FORMAT_RGBA8);
		boot_logo->set_pixel(0, 0, Color(0, 0, 0, 0));
	}

	const Color boot_bg_color = GLOBAL_GET("application/boot_splash/bg_color");
	if (boot_logo.is_valid()) {
		rendering->set_boot_image_with_stretch(boot_logo, boot_bg_color, RenderingServer::SplashStretchMode(stretch_mode), use_filter);
	} else {
		Ref<Image> splash = memnew(Image(boot_splash_png, int(sizeof(boot_splash_png))));
		rendering->set_default_clear_color(boot_bg_color);
		rendering->set_boot_image_with_stretch(splash, boot_bg_color, RenderingServer::SPLASH_STRETCH_MODE_DISABLED, true);
	}
	rendering->set_default_clear_color(GLOBAL_GET("rendering/environment/defaults/default_clear_color"));
}
