#pragma once

#include "common/AppError.h"

// A template that cannot be read or run: the message names the file's line or the field.
class ReportError : public AppError {
public:
    using AppError::AppError;
};
