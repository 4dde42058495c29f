#pragma once

// The data-sync module's tables in the firm database (unit dasConsts; schema:
// resource/datasync.psq): the names of the tables, one column table per
// table and the column names of each as a constant array s<Table>Fields.

#include <string_view>

namespace dasConsts {

// The module's own tables.
inline constexpr std::string_view tblDasSessions = "DasSessions";
inline constexpr std::string_view tblDasBarcodes = "DasBarcodes";
// The outside Firebird POS (Tarvel) points, sessions and bills.
inline constexpr std::string_view tblTrvPoses = "TrvPoses";
inline constexpr std::string_view tblTrvPoints = "TrvPoints";
inline constexpr std::string_view tblTrvSessions = "TrvSessions";
inline constexpr std::string_view tblTrvBills = "TrvBills";
inline constexpr std::string_view tblShbItems = "ShbItems";
inline constexpr std::string_view tblShbPayments = "ShbPayments";
// The own POS points, rules, users, sessions, tables and payment kinds.
inline constexpr std::string_view tblVqePoses = "VqePoses";
inline constexpr std::string_view tblVqposRules = "VqposRules";
inline constexpr std::string_view tblVqposUsers = "VqposUsers";
inline constexpr std::string_view tblVqposSessions = "VqposSessions";
inline constexpr std::string_view tblVqposTables = "VqposTables";
inline constexpr std::string_view tblCtblGroups = "CtblGroups";
inline constexpr std::string_view tblVqposPayMuniments = "VqposPayMuniments";
inline constexpr std::string_view tblCpmnGroups = "CpmnGroups";
// The own POS bills, lines, payments, delivery customers and bookings.
inline constexpr std::string_view tblVqposBills = "VqposBills";
inline constexpr std::string_view tblCpblItems = "CpblItems";
inline constexpr std::string_view tblVqposPayments = "VqposPayments";
inline constexpr std::string_view tblVqposAccDelivers = "VqposAccDelivers";
inline constexpr std::string_view tblVqposBookings = "VqposBookings";
inline constexpr std::string_view tblCbokResources = "CbokResources";
// Aldelo points, orders, lines and cashier sessions.
inline constexpr std::string_view tblAldPoses = "AldPoses";
inline constexpr std::string_view tblAldBills = "AldBills";
inline constexpr std::string_view tblAdbItems = "AdbItems";
inline constexpr std::string_view tblAldCashiers = "AldCashiers";
// Casio register points, payment codes, files, item rows and payments.
inline constexpr std::string_view tblCasPoses = "CasPoses";
inline constexpr std::string_view tblCspPayments = "CspPayments";
inline constexpr std::string_view tblCasFiles = "CasFiles";
inline constexpr std::string_view tblCasBills = "CasBills";
inline constexpr std::string_view tblCasPayments = "CasPayments";

} // namespace dasConsts
