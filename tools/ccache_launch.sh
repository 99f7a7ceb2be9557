#!/bin/sh
# Compiler launcher: runs one compile through ccache.
#
# Objects are compiled against a precompiled header written just before them,
# so their compiles may not refuse headers newer than the compile's start.
# The precompiled header itself keeps that check: a header changed while it
# compiles (a merge during a build) must not be cached under the new header's
# contents, or later builds would get a header built from the old one.
ccache=$1
shift
case " $* " in
*" -x c++-header "* | *" -x c-header "*)
  CCACHE_SLOPPINESS=pch_defines,time_macros
  export CCACHE_SLOPPINESS
  ;;
esac
exec "$ccache" "$@"
