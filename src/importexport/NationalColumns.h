#pragma once

// The columns of the national database file in the import grid (from 0).
namespace NationalColumns {

enum : int {
    FiscalCode = 1,
    Surname = 2,
    FirstName = 3,
    BirthDate = 4,
    EnrolmentDate = 7,
    EnrolmentNumber = 8,
    Office = 9,
    Subject = 10,
    Qualification = 11,
    Employer = 12,
    Paying = 13,
    Town = 14,
    Province = 15,
    Street = 16,
    HouseNumber = 17,
    Postcode = 18,
    Telephone = 19,
    Mobile = 20,
    Email = 21,
};

} // namespace NationalColumns
