#pragma once

// A text server for tests: it records every operation that TextServer leaves
// abstract (name and arguments) and answers each from a table of replies by
// name, or with the result type's default when none is set. The operations
// with a base behaviour keep it, so tests reach the base algorithms through
// this double. It is expanded from the server's operation table, so it never
// falls behind the interface.
//
// The glyph operations answer from `glyphs` and `ellipsis_glyphs`, and their
// counts default to the sizes of those arrays; the caret operation (a base
// behaviour) is not recorded. Arguments are recorded as Variants; pointers as
// their address (an integer).

#include "servers/text/text_server.h"

#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

#include <cstdint>
#include <type_traits>

class RecordingTextServer : public TextServer {
	OVCLASS(RecordingTextServer, TextServer);

public:
	struct Call {
		String name;
		Vector<Variant> args;
	};

	LocalVector<Call> calls;
	HashMap<String, Variant> replies;
	LocalVector<Glyph> glyphs;
	LocalVector<Glyph> ellipsis_glyphs;

	template <typename T>
	static Variant record_arg(const T &p_value) {
		using D = std::remove_cvref_t<T>;
		if constexpr (std::is_pointer_v<D>) {
			return Variant((int64_t)(uintptr_t)p_value);
		} else if constexpr (std::is_enum_v<D>) {
			return Variant((int64_t)p_value);
		} else if constexpr (std::is_same_v<D, Ref<Image>>) {
			return Variant((Object *)p_value.ptr());
		} else if constexpr (std::is_same_v<D, BitField<FontStyle>> || std::is_same_v<D, BitField<LineBreakFlag>> || std::is_same_v<D, BitField<GraphemeFlag>> || std::is_same_v<D, BitField<JustificationFlag>> || std::is_same_v<D, BitField<TextOverrunFlag>>) {
			return Variant((int64_t)p_value);
		} else {
			return Variant(p_value);
		}
	}

	template <typename R>
	static R reply_as(const Variant &p_value) {
		if constexpr (std::is_enum_v<R>) {
			return (R)(int64_t)p_value;
		} else if constexpr (std::is_same_v<R, Variant>) {
			return p_value;
		} else if constexpr (std::is_same_v<R, Ref<Image>>) {
			return Ref<Image>(Object::cast_to<Image>((Object *)p_value));
		} else if constexpr (std::is_base_of_v<Array, R>) {
			return R(p_value.operator Array());
		} else if constexpr (std::is_same_v<R, int64_t> || std::is_same_v<R, int> || std::is_same_v<R, bool> || std::is_same_v<R, double>) {
			return (R)p_value;
		} else if constexpr (std::is_constructible_v<R, int64_t> && !std::is_constructible_v<R, Variant>) {
			return R((int64_t)p_value);
		} else {
			return (R)p_value;
		}
	}

	// The number of recorded calls of an operation.
	int count(const String &p_name) const {
		int n = 0;
		for (const Call &call : calls) {
			n += call.name == p_name ? 1 : 0;
		}
		return n;
	}
	// The recorded calls of one operation, in order.
	LocalVector<Call> calls_of(const String &p_name) const {
		LocalVector<Call> ret;
		for (const Call &call : calls) {
			if (call.name == p_name) {
				ret.push_back(call);
			}
		}
		return ret;
	}

private:
	template <typename... A>
	void _record(const char *p_name, const A &...p_args) const {
		Call call;
		call.name = p_name;
		(call.args.push_back(record_arg(p_args)), ...);
		const_cast<RecordingTextServer *>(this)->calls.push_back(call);
	}

	template <typename R>
	R _reply(const char *p_name) const {
		if constexpr (std::is_same_v<R, const Glyph *>) {
			const LocalVector<Glyph> &source = String(p_name).contains("ellipsis") ? ellipsis_glyphs : glyphs;
			return source.is_empty() ? nullptr : source.ptr();
		} else if constexpr (!std::is_void_v<R>) {
			const Variant *reply = replies.getptr(String(p_name));
			if (reply == nullptr) {
				if constexpr (std::is_same_v<R, int64_t>) {
					if (String(p_name) == "shaped_text_get_glyph_count") {
						return (int64_t)glyphs.size();
					}
					if (String(p_name) == "shaped_text_get_ellipsis_glyph_count") {
						return (int64_t)ellipsis_glyphs.size();
					}
				}
				return R();
			}
			return reply_as<R>(*reply);
		}
	}

public:
#define RTS_OVERRIDE_BASE(...)
#define RTS_OVERRIDE_ABSTRACT(m_ret, m_name, m_const, m_params)                        \
	m_ret m_name(OP_DEF_PARAMS(m_params)) OP_CONST_##m_const override {                  \
		_record(#m_name RTS_RECORDING_ARGS(OP_ARG_NAMES(m_params)));                     \
		return _reply<m_ret>(#m_name);                                                    \
	}
#define RTS_RECORDING_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
#define TS_OP(m_ret, m_name, m_const, m_params, m_base, m_dummy, m_neutral, m_bind) \
	OP_INVOKE(RTS_OVERRIDE_, m_base, m_ret, m_name, m_const, m_params)
#include "servers/text/text_server_ops.inc"
#undef TS_OP
#undef RTS_RECORDING_ARGS
#undef RTS_OVERRIDE_ABSTRACT
#undef RTS_OVERRIDE_BASE
};
