#pragma once
// What the emulated register prints for a closed receipt, and what it records of it as it closes
// it: the receipt counter, the journal slots and the cash in the drawer.
#include <cstdint>
#include <string>
#include <vector>

class TRegisterModel;
struct TReceiptDialogue;

// The tape lines of the receipt, Windows-1251: header lines; for each purchase its name as
// received, quantity x price, department and cost; discount or markup; total; cash or non-cash;
// the return mark; end lines.
std::vector<std::string> ReceiptLines(const TReceiptDialogue& receipt);

// The receipt's total in hundredths, discounts included, as the register computes it.
std::int64_t ReceiptTotalCents(const TReceiptDialogue& receipt);

// Advances the receipt number, writes one journal slot per purchase and moves the cash.
void RecordReceipt(TRegisterModel& model);

// Hundredths as "123.45" ("-6.89" below zero).
std::string MoneyText(std::int64_t cents);

// Two decimal digits in one byte, as the register keeps its clock and its journal's times.
std::uint8_t Bcd(int value);
