#include "servers/audio/audio_bus_layout.h"

#include "servers/audio/audio_effect.h"

#include "core/error/error_macros.h"
#include "core/object/class_db_binding.h"

AudioBusLayout::EffectEntry::EffectEntry() {}
AudioBusLayout::EffectEntry::~EffectEntry() {}

// The value of a name or send key: a String or StringName, else empty.
static StringName _layout_name_value(const Variant &p_value) {
	if (p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME) {
		return p_value;
	}
	return StringName();
}

bool AudioBusLayout::_set(const StringName &p_name, const Variant &p_value) {
	const String s = p_name;
	if (!s.begins_with("bus/")) {
		return false;
	}

	const int64_t index = s.get_slicec('/', 1).to_int();
	if (index < 0) {
		return false;
	}
	ERR_FAIL_COND_V_MSG(index >= MAX_BUSES, false, vformat("Bus index %s in \"%s\" is out of the limit of %d buses.", String::num_int64(index), s, MAX_BUSES));
	if (buses.size() <= index) {
		buses.resize(index + 1);
	}

	BusEntry &bus = buses.write[index];

	const String what = s.get_slicec('/', 2);

	if (what == "name") {
		const StringName name = _layout_name_value(p_value);
		if (bus.name != name) {
			bus.name = name;
		}
	} else if (what == "solo") {
		bus.solo = p_value;
	} else if (what == "mute") {
		bus.mute = p_value;
	} else if (what == "bypass_fx") {
		bus.bypass_fx = p_value;
	} else if (what == "volume_db") {
		bus.volume_db = p_value;
	} else if (what == "send") {
		const StringName send = _layout_name_value(p_value);
		if (bus.send != send) {
			bus.send = send;
		}
	} else if (what == "effect") {
		const int64_t which = s.get_slicec('/', 3).to_int();
		if (which < 0) {
			return false;
		}
		ERR_FAIL_COND_V_MSG(which >= MAX_EFFECTS_PER_BUS, false, vformat("Effect index %s in \"%s\" is out of the limit of %d effects per bus.", String::num_int64(which), s, MAX_EFFECTS_PER_BUS));
		if (bus.effects.size() <= which) {
			bus.effects.resize(which + 1);
		}

		EffectEntry &fx = bus.effects.write[which];

		const String fxwhat = s.get_slicec('/', 4);
		if (fxwhat == "effect") {
			fx.effect = Ref<AudioEffect>(Object::cast_to<AudioEffect>(p_value.get_validated_object()));
		} else if (fxwhat == "enabled") {
			fx.enabled = p_value;
		} else {
			return false;
		}

		return true;
	} else {
		return false;
	}

	return true;
}

bool AudioBusLayout::_get(const StringName &p_name, Variant &r_ret) const {
	const String s = p_name;
	if (!s.begins_with("bus/")) {
		return false;
	}

	const int64_t index = s.get_slicec('/', 1).to_int();
	if (index < 0 || index >= buses.size()) {
		return false;
	}

	const BusEntry &bus = buses[index];

	const String what = s.get_slicec('/', 2);

	if (what == "name") {
		r_ret = bus.name;
	} else if (what == "solo") {
		r_ret = bus.solo;
	} else if (what == "mute") {
		r_ret = bus.mute;
	} else if (what == "bypass_fx") {
		r_ret = bus.bypass_fx;
	} else if (what == "volume_db") {
		r_ret = bus.volume_db;
	} else if (what == "send") {
		r_ret = bus.send;
	} else if (what == "effect") {
		const int64_t which = s.get_slicec('/', 3).to_int();
		if (which < 0 || which >= bus.effects.size()) {
			return false;
		}

		const EffectEntry &fx = bus.effects[which];

		const String fxwhat = s.get_slicec('/', 4);
		if (fxwhat == "effect") {
			r_ret = Variant(fx.effect.ptr());
		} else if (fxwhat == "enabled") {
			r_ret = fx.enabled;
		} else {
			return false;
		}

		return true;
	} else {
		return false;
	}

	return true;
}

void AudioBusLayout::_get_property_list(List<PropertyInfo> *p_list) const {
	const uint32_t usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL;
	for (int i = 0; i < buses.size(); i++) {
		const String prefix = "bus/" + String::num_int64(i);
		p_list->push_back(PropertyInfo(Variant::STRING, prefix + "/name", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::BOOL, prefix + "/solo", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::BOOL, prefix + "/mute", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::BOOL, prefix + "/bypass_fx", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::FLOAT, prefix + "/volume_db", PROPERTY_HINT_NONE, "", usage));
		p_list->push_back(PropertyInfo(Variant::STRING, prefix + "/send", PROPERTY_HINT_NONE, "", usage));

		for (int j = 0; j < buses[i].effects.size(); j++) {
			const String fx_prefix = prefix + "/effect/" + String::num_int64(j);
			p_list->push_back(PropertyInfo(Variant::OBJECT, fx_prefix + "/effect", PROPERTY_HINT_NONE, "", usage));
			p_list->push_back(PropertyInfo(Variant::BOOL, fx_prefix + "/enabled", PROPERTY_HINT_NONE, "", usage));
		}
	}
}

AudioBusLayout::AudioBusLayout() {
	buses.resize(1);
	buses.write[0].name = "Master";
}

AudioBusLayout::~AudioBusLayout() {}
