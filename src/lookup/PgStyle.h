#pragma once

/// How a lookup dialog shows itself: a plain pick list, or a pick list with the search panel.
enum pgStyle : unsigned char { pgSingle = 0, pgWordSearch = 1 };
