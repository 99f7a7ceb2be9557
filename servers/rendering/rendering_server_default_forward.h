#pragma once

// The forwarders of the rendering server front end, for the sources that
// define them: the per-operation rows of rendering_server_default_forward.inc
// become one descriptor struct each (RSDF_<name>), and _forward runs a
// descriptor's mode. Included only by rendering_server_default*.cpp.

#include "servers/rendering/rendering_server_default.h"
#include "servers/rendering/rendering_server_targets.h"

#include <type_traits>
#include <utility>

// Descriptors. A target is read when the call is made; a recorded command
// keeps the object read then.
#define RSD_FORWARD(m_name, m_mode, m_target, m_change) RSD_FORWARD_AS(m_name, m_name, m_mode, m_target, m_change)
#define RSD_FORWARD_AS(m_name, m_op, m_mode, m_target, m_change)                                             \
	struct RSDF_##m_name {                                                                                   \
		static_assert(sizeof(&RenderingServer::m_name) > 0, "a forwarding row names an operation of the table"); \
		static constexpr RenderingServerDefault::ForwardMode mode = RenderingServerDefault::ForwardMode::m_mode; \
		static constexpr bool change = m_change;                                                             \
		static auto *target() { return RenderingServerGlobals::m_target; }                                   \
		template <typename T, typename... A>                                                                 \
		static decltype(auto) call(T *p_target, A &&...p_args) {                                             \
			return p_target->m_op(std::forward<A>(p_args)...);                                               \
		}                                                                                                    \
	};
#define RSD_CREATE(m_name, m_kind, m_target, m_allocate, m_initialize)                                                   \
	struct RSDF_##m_name {                                                                                               \
		static_assert(sizeof(&RenderingServer::m_name) > 0, "a forwarding row names an operation of the table"); \
		static constexpr RenderingServerDefault::ForwardMode mode = RenderingServerDefault::ForwardMode::RSD_CREATE_##m_kind; \
		static constexpr bool change = false;                                                                            \
		static auto *target() { return RenderingServerGlobals::m_target; }                                               \
		template <typename T>                                                                                            \
		static RID allocate(T *p_target) { return p_target->m_allocate(); }                                              \
		template <typename T, typename... A>                                                                             \
		static void initialize(T *p_target, RID p_rid, A &&...p_args) {                                                 \
			p_target->m_initialize(p_rid, std::forward<A>(p_args)...);                                                   \
		}                                                                                                                \
	};
#define RSD_CREATE_PLAIN CREATE
#define RSD_CREATE_ASYNC CREATE_ASYNC
#define RSD_OWN(m_name)                                                                                 \
	struct RSDF_##m_name {                                                                              \
		static_assert(sizeof(&RenderingServer::m_name) > 0, "a forwarding row names an operation of the table"); \
		static constexpr RenderingServerDefault::ForwardMode mode = RenderingServerDefault::ForwardMode::OWN; \
		static constexpr bool change = false;                                                           \
		template <typename R, typename S, typename... A>                                                \
		static R own(S *p_self, A &&...p_args) { return p_self->own_##m_name(std::forward<A>(p_args)...); } \
	};
#include "servers/rendering/rendering_server_default_forward.inc"
#undef RSD_FORWARD
#undef RSD_FORWARD_AS
#undef RSD_CREATE
#undef RSD_CREATE_PLAIN
#undef RSD_CREATE_ASYNC
#undef RSD_OWN

template <typename F, typename R, typename... A>
R RenderingServerDefault::_forward(A &&...p_args) const {
	using Mode = ForwardMode;
	RenderingServerDefault *self = const_cast<RenderingServerDefault *>(this);
	if constexpr (F::mode == Mode::OWN) {
		return F::template own<R>(self, std::forward<A>(p_args)...);
	} else {
		if constexpr (F::change) {
			request_redraw();
		}
		auto *target = F::target();
		if constexpr (F::mode == Mode::DIRECT) {
			return F::call(target, std::forward<A>(p_args)...);
		} else if constexpr (F::mode == Mode::CREATE || F::mode == Mode::CREATE_ASYNC) {
			const RID rid = F::allocate(target);
			// The owner reports a handle it could not reserve; there is nothing
			// to initialise then.
			ERR_FAIL_COND_V(rid.is_null(), RID());
			bool at_once = _on_server_thread();
			if constexpr (F::mode == Mode::CREATE_ASYNC) {
				at_once = at_once || RenderingServerGlobals::rasterizer->can_create_resources_async();
			}
			if (at_once) {
				F::initialize(target, rid, std::forward<A>(p_args)...);
			} else {
				auto closure = [target, rid, ... args = std::forward<A>(p_args)]() mutable {
					F::initialize(target, rid, std::move(args)...);
				};
				command_queue.push(self, &RenderingServerDefault::_run_closure<decltype(closure)>, std::move(closure));
			}
			return rid;
		} else {
			if (_on_server_thread()) {
				command_queue.flush_when_pending();
				if constexpr (std::is_void_v<R>) {
					F::call(target, std::forward<A>(p_args)...);
					return;
				} else {
					return R(F::call(target, std::forward<A>(p_args)...));
				}
			}
			if constexpr (F::mode == Mode::QUEUED) {
				auto closure = [target, ... args = std::forward<A>(p_args)]() mutable {
					F::call(target, std::move(args)...);
				};
				command_queue.push(self, &RenderingServerDefault::_run_closure<decltype(closure)>, std::move(closure));
			} else if constexpr (F::mode == Mode::SYNC) {
				auto closure = [target, ... args = std::forward<A>(p_args)]() mutable {
					F::call(target, std::move(args)...);
				};
				command_queue.push_and_wait(self, &RenderingServerDefault::_run_closure<decltype(closure)>, std::move(closure));
			} else {
				static_assert(F::mode == Mode::RETURN);
				auto closure = [target, ... args = std::forward<A>(p_args)]() mutable -> R {
					return R(F::call(target, std::move(args)...));
				};
				R result{};
				command_queue.push_with_result(self, &RenderingServerDefault::_run_closure_ret<R, decltype(closure)>, &result, std::move(closure));
				return result;
			}
		}
	}
}

// The definition of every abstract operation of a table area: its forwarder.
// A source defines RS_OP as RSD_DEFINE_OP and includes the area's rows.
#define RSD_DEF_VIRTUAL(m_ret, m_name, m_const, m_params, ...)                         \
	auto RenderingServerDefault::m_name(OP_DEF_PARAMS(m_params)) OP_CONST_##m_const->m_ret { \
		return _forward<RSDF_##m_name, m_ret>(OP_ARG_NAMES(m_params));                 \
	}
#define RSD_DEF_IMPL(...)
#define RSD_DEF_WRAP(...)
#define RSD_DEFINE_OP(m_ret, m_name, m_const, m_params, m_kind, m_bind) OP_INVOKE(RSD_DEF_, m_kind, m_ret, m_name, m_const, m_params)
