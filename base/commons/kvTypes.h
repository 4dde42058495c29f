#pragma once

// Kinds of data that field, column and parameter descriptions carry. The
// ordinals are stored in files and databases: members keep their order.

enum TkvDataType : int {
    dtUnknown,
    dtString,
    dtBoolean,
    dtInteger,
    dtCurrency,
    dtFloat,
    dtDate,
    dtTime,
    dtDateTime,
    dtMemo,
    dtBlob,
    dtBig,
    dtColor,
    dtUUID
};

// What the bytes of a blob or memo hold.
enum TkvSubType : int { dstBinary, dstText, dstJSON, dstXML, dstImage };

enum TkvBlobType : int { blobBinary, blobText };
