// SPDX-License-Identifier: MIT
// A small library for reading and writing PLY polygon files, with the classic
// callback interface of the C PLY libraries: open or create a handle, describe or
// parse the header, then stream every value of the body through read callbacks or
// ply_write calls.
//
// Every function that returns int returns 1 on success and 0 on failure. Every
// failure is reported exactly once, through the handle's error callback, before
// the function returns; after the callback the library never touches the handle
// again, so a callback may close the handle and may throw (the library is
// exception-neutral and owns its files and buffers through RAII members). A failure
// that has no handle to pass (the file cannot be opened or created, or the final
// flush or close of a file fails) passes a null handle; the half-made handle is
// already released then. A null error callback prints "ply: <message>" on stderr.
//
// Unlike older libraries of this shape, every failed write, flush and close is
// reported, and nothing is kept in static storage: handles are independent.
#pragma once

#include <cstdio>

typedef struct t_ply_* p_ply;
typedef struct t_ply_element_* p_ply_element;
typedef struct t_ply_property_* p_ply_property;
typedef struct t_ply_argument_* p_ply_argument;

typedef enum e_ply_storage_mode_
{
    PLY_BIG_ENDIAN,
    PLY_LITTLE_ENDIAN,
    PLY_ASCII,
    PLY_DEFAULT // writing only: the host's byte order
} e_ply_storage_mode;

// The 32-bit unsigned type keeps its historic spelling PLY_UIN32; PLY_UINT32 is an alias.
typedef enum e_ply_type_
{
    PLY_INT8,
    PLY_UINT8,
    PLY_INT16,
    PLY_UINT16,
    PLY_INT32,
    PLY_UIN32,
    PLY_FLOAT32,
    PLY_FLOAT64,
    PLY_CHAR,
    PLY_UCHAR,
    PLY_SHORT,
    PLY_USHORT,
    PLY_INT,
    PLY_UINT,
    PLY_FLOAT,
    PLY_DOUBLE,
    PLY_LIST,
    PLY_UINT32 = PLY_UIN32
} e_ply_type;

typedef void (*p_ply_error_cb)(p_ply ply, const char* message);
typedef int (*p_ply_read_cb)(p_ply_argument argument);

// Reading.
p_ply ply_open(const char* name, p_ply_error_cb error_cb, long idata, void* pdata);
// The same on a stream the caller opened for reading and keeps (ply_close leaves
// closing it to the caller); a null stream is "Unable to open file".
p_ply ply_open_from_file(FILE* file, p_ply_error_cb error_cb, long idata, void* pdata);
int ply_read_header(p_ply ply);
// Binds a callback (with its pdata and idata) to a property; returns the element's
// instance count, or 0 without a message when the element or property is missing.
long ply_set_read_cb(p_ply ply, const char* element_name, const char* property_name, p_ply_read_cb read_cb, void* pdata,
                     long idata);
int ply_read(p_ply ply);

// Inside a read callback only. Every output pointer may be null. For a list the
// callback sees the length first (value index -1), then each value (index 0 ...).
int ply_get_argument_element(p_ply_argument argument, p_ply_element* element, long* instance_index);
int ply_get_argument_property(p_ply_argument argument, p_ply_property* property, long* length, long* value_index);
int ply_get_argument_user_data(p_ply_argument argument, void** pdata, long* idata);
double ply_get_argument_value(p_ply_argument argument);

int ply_get_ply_user_data(p_ply ply, void** pdata, long* idata);

// Iteration over what the header holds: pass null for the first item, then the last one.
p_ply_element ply_get_next_element(p_ply ply, p_ply_element last);
int ply_get_element_info(p_ply_element element, const char** name, long* ninstances);
p_ply_property ply_get_next_property(p_ply_element element, p_ply_property last);
// For a scalar property the length and value types are reported as -1.
int ply_get_property_info(p_ply_property property, const char** name, e_ply_type* type, e_ply_type* length_type,
                          e_ply_type* value_type);
const char* ply_get_next_comment(p_ply ply, const char* last);
const char* ply_get_next_obj_info(p_ply ply, const char* last);

// Writing. ply_create creates (truncates) the file at once.
p_ply ply_create(const char* name, e_ply_storage_mode storage_mode, p_ply_error_cb error_cb, long idata, void* pdata);
// The same on a stream the caller opened for writing and keeps: ply_close writes
// out and flushes the stream (a failure is "Error closing up") but leaves closing
// it, and checking that close, to the caller.
p_ply ply_create_to_file(FILE* file, e_ply_storage_mode storage_mode, p_ply_error_cb error_cb, long idata, void* pdata);
int ply_add_element(p_ply ply, const char* name, long ninstances);
int ply_add_property(p_ply ply, const char* name, e_ply_type type, e_ply_type length_type, e_ply_type value_type);
int ply_add_scalar_property(p_ply ply, const char* name, e_ply_type type);
int ply_add_list_property(p_ply ply, const char* name, e_ply_type length_type, e_ply_type value_type);
int ply_add_comment(p_ply ply, const char* comment);
int ply_add_obj_info(p_ply ply, const char* obj_info);
int ply_write_header(p_ply ply);
// Writes the next value of the body: element by element, instance by instance,
// property by property; a list is its length followed by that many values.
int ply_write(p_ply ply, double value);

// Closes the file and releases the handle, also when it fails. A write handle
// fails ("Error closing up", reported with a null handle after the release) when
// the last data cannot be written, the file cannot be closed, or fewer values were
// written than the header declared.
int ply_close(p_ply ply);
