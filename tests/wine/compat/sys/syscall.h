/* Empty: see tests/wine/compat/README.md. */
#pragma once
